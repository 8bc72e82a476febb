// The list's row table: insert and delete index rules, sorting, scrolling, hit tests and bad indexes.
#include "toolkit/CEkEasyList.h"

#include "platform/base/WideText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by the whole test program. Lists from MakeList still append here when they are destroyed,
// so a test that checks the contents has to clear it first.
std::vector<LPARAM> g_released;  // item data of the rows the release callback saw, in order

void RecordRelease(CEkEasyList::Row* pRow) { g_released.push_back(pRow->m_lParam); }

// A list of n rows "r0".."r(n-1)" whose item data is the row's first index + 100, laid out 6 rows high
// without a header, with the cursor and the mark where asked.
std::unique_ptr<CEkEasyList> MakeList(int n, int cursor = -1, int mark = -1) {
  // The list picks a cursor by itself: the first row inserted gets it. A cursor argument of -1
  // therefore means row 0 once n is at least 1, while a mark of -1 really means no mark.
  auto list = std::make_unique<CEkEasyList>();
  list->m_bShowHeader = 0;
  list->InsertColumn(0, 200, 0, u"");
  // The extra 10 pixels leave a strip below the sixth 24-pixel slot. It lets the tests check that
  // a partial slot is neither counted in a page nor hit.
  list->Move(10, 20, 200, 6 * 24 + 10);
  for (int i = 0; i < n; ++i) {
    std::string name = "r";
    name += std::to_string(i);
    list->InsertItem(-1, kestu::Utf8ToWide(name).c_str());
    // Data of index + 100 stays with the row when its index changes, so r1 is still known as 101
    // after rows before it are gone.
    list->SetItemData(i, 100 + i);
  }
  if (cursor >= 0) list->SetCursor(nullptr, nullptr, cursor, 0);
  if (mark >= 0) list->SetMark(nullptr, nullptr, mark, 0);
  list->m_pfnRelease = RecordRelease;
  return list;
}

std::string Text(const CEkEasyList& list, int i) {
  WCHAR* const* texts = list.GetItemTexts(i);
  return texts ? kestu::WideToUtf8(texts[0]) : "<none>";
}

enum class Op { Insert, Delete, Clear };

// The values before the operation come first, the expected ones after it. For cursor and mark -1
// stands for none, and for Op::Clear the index is ignored.
struct IndexCase {
  const char* name;
  int rows, cursor, mark;
  Op op;
  int index;
  int result, count, cursorAfter, markAfter;
};

// Inserting at or before the cursor or mark moves it down by one: with the cursor on 2 and the
// mark on 3, an insert at 3 leaves the cursor and moves the mark to 4. Deleting treats the two
// differently. The mark goes with its row, but the cursor keeps its index and so lands on the next
// row, or on the previous one when the last row went (4 becomes 3).
TEST(EasyList, InsertAndDeleteKeepCursorAndMarkOnTheirRows) {
  const IndexCase cases[] = {
      {"append to empty", 0, -1, -1, Op::Insert, -1, 1, 1, 0, -1},
      {"insert at 0 of empty", 0, -1, -1, Op::Insert, 0, 1, 1, 0, -1},
      {"insert before cursor and mark", 5, 2, 3, Op::Insert, 1, 1, 6, 3, 4},
      {"insert at the cursor", 5, 2, 3, Op::Insert, 2, 1, 6, 3, 4},
      {"insert at the mark", 5, 2, 3, Op::Insert, 3, 1, 6, 2, 4},
      {"insert after both", 5, 2, 3, Op::Insert, 4, 1, 6, 2, 3},
      {"append after both", 5, 2, 3, Op::Insert, -1, 1, 6, 2, 3},
      {"insert past the end refused", 5, 2, 3, Op::Insert, 6, 0, 5, 2, 3},
      {"remove before cursor and mark", 5, 2, 3, Op::Delete, 1, 1, 4, 1, 2},
      {"remove the marked row", 5, 2, 3, Op::Delete, 3, 1, 4, 2, -1},
      {"remove the cursor row", 5, 2, 3, Op::Delete, 2, 1, 4, 2, 2},
      {"remove after both", 5, 2, 3, Op::Delete, 4, 1, 4, 2, 3},
      {"remove the last row under the cursor", 5, 4, 1, Op::Delete, 4, 1, 4, 3, 1},
      {"remove the only row", 1, 0, 0, Op::Delete, 0, 1, 0, -1, -1},
      {"negative index removes the cursor row", 5, 2, 3, Op::Delete, -1, 1, 4, 2, 2},
      {"remove past the end refused", 5, 2, 3, Op::Delete, 5, 0, 5, 2, 3},
      {"remove from empty refused", 0, -1, -1, Op::Delete, 0, 0, 0, -1, -1},
      {"clear", 5, 2, 3, Op::Clear, 0, 1, 0, -1, -1},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(c.rows, c.cursor, c.mark);
    // Stays 1 for Op::Clear, where no return value is taken from the list; those cases have to
    // expect 1.
    int result = 1;
    if (c.op == Op::Insert)
      result = list->InsertItem(c.index, u"new");
    else if (c.op == Op::Delete)
      result = list->DeleteItem(c.index);
    else
      list->DeleteAllItems();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(list->GetCount(), c.count);
    EXPECT_EQ(list->GetCursor(), c.cursorAfter);
    EXPECT_EQ(list->GetMark(), c.markAfter);
  }
}

// Single deletes, a clear and the destructor all report through the same callback, and a row
// already reported must not turn up again in a later step.
TEST(EasyList, ReleaseCallbackSeesEveryRowOnceLastFirstOnClear) {
  g_released.clear();
  {
    auto list = MakeList(4, 1);
    list->DeleteItem(-1);  // the cursor row, r1
    EXPECT_EQ(g_released, (std::vector<LPARAM>{101}));
    list->DeleteAllItems();
    EXPECT_EQ(g_released, (std::vector<LPARAM>{101, 103, 102, 100}));
    // The list stays usable after a clear and keeps its callback, so this row is reported when the
    // scope ends.
    list->InsertItem(-1, u"x");
    list->SetItemData(0, 7);
  }  // the destructor releases what is left
  // Checked outside the block because the last entry, 7, is only added by the destructor.
  EXPECT_EQ(g_released, (std::vector<LPARAM>{101, 103, 102, 100, 7}));
}

TEST(EasyList, NewRowsStartPlainAndTheTableRefusesRow1001) {
  auto list = MakeList(0);
  for (int i = 0; i < CEkEasyList::kMaxRows; ++i) ASSERT_EQ(list->InsertItem(0, u"x"), 1);
  EXPECT_EQ(list->InsertItem(-1, u"one too many"), 0);
  EXPECT_EQ(list->InsertItem(0, u"one too many"), 0);
  EXPECT_EQ(list->GetCount(), CEkEasyList::kMaxRows);
  // Refused because the table is full, not because of the null text: the same call succeeds below
  // once a row has been deleted.
  EXPECT_EQ(list->InsertItem(-1, nullptr), 0);
  list->DeleteItem(0);
  ASSERT_EQ(list->InsertItem(-1, nullptr), 1);  // a null text is an empty one
  const CEkEasyList::Row* row = list->GetItem(list->GetCount() - 1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->m_pszText[0], 0);
  EXPECT_EQ(row->m_nIcon, -1);
  EXPECT_EQ(row->m_bChecked, 0);
  EXPECT_EQ(row->m_lParam, 0);
}

// The list has rows 0 to 2, so -1 and 3 test the values right next to the valid range and the
// others test far beyond it.
TEST(EasyList, OutOfRangeIndexesChangeNothing) {
  auto list = MakeList(3, 1, 2);
  for (int bad : {-1, 3, 1000, 100000, -100000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(list->SetItemData(bad, 5), 0);
    EXPECT_EQ(list->SetItemIcon(bad, 0), 0);
    EXPECT_EQ(list->SetItemCheck(bad, 1), 0);
    EXPECT_EQ(list->ToggleItemCheck(bad), 0);
    EXPECT_EQ(list->SetItemText(bad, 0, u"x"), 0);
    // A row with no data set also gives 0, and a row without an icon also gives -1 below. Only the
    // null from GetItem or GetItemTexts tells a caller that the index has no row.
    EXPECT_EQ(list->GetItemData(bad), 0);
    EXPECT_EQ(list->GetItemIcon(bad), -1);
    EXPECT_EQ(list->GetItemTexts(bad), nullptr);
    EXPECT_EQ(list->GetItem(bad), nullptr);
    EXPECT_EQ(list->SetCursor(nullptr, nullptr, bad, 1), -1);
    EXPECT_EQ(list->DrawRow(nullptr, nullptr, bad), 0);
    EXPECT_FALSE(list->CursorTextScrolls(nullptr, bad));
  }
  // SetMark is kept out of the loop because -1 is a meaningful argument for it: it clears the
  // mark, whereas SetCursor refuses -1 and keeps the cursor. Both return -1, so the return value
  // alone does not tell a refusal from a clear.
  EXPECT_EQ(list->SetMark(nullptr, nullptr, 3, 1), -1);
  EXPECT_EQ(list->GetMark(), 2);
  // Index kMaxColumns itself is still accepted for a text; the first one refused is one higher.
  EXPECT_EQ(list->SetItemText(0, CEkEasyList::kMaxColumns + 1, u"x"), 0);
  EXPECT_EQ(list->SetItemText(0, CEkEasyList::kMaxColumns, u"last column"), 1);
  // The list has a single column, so index 1 names no column yet, and inserting at 2 would leave
  // position 1 empty.
  EXPECT_EQ(list->SetColumnWidth(1, 10), 0);
  EXPECT_EQ(list->InsertColumn(2, 10, 0, u"gap"), -1);
  EXPECT_EQ(list->InsertColumn(-1, 10, 0, u"x"), -1);
  EXPECT_EQ(list->GetCursor(), 1);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->SetMark(nullptr, nullptr, -1, 1), -1);  // a negative mark clears it
  EXPECT_EQ(list->GetMark(), -1);
}

TEST(EasyList, TablesOfColumnsAndIconsStopAtTheirCapacity) {
  CEkEasyList list;
  for (int c = 0; c < CEkEasyList::kMaxColumns; ++c) ASSERT_EQ(list.InsertColumn(0, 10 + c, 0, u"c"), 0);
  EXPECT_EQ(list.InsertColumn(0, 10, 0, u"c"), -1);
  // Each insertion went in front, so the widths run 29 down to 10 and the last offset is 29 + ... + 11.
  EXPECT_EQ(list.m_nColumnOffsets[CEkEasyList::kMaxColumns - 1], 380);
  // Null bitmaps still take up a slot. AddIcon returns the new icon's index, the value SetItemIcon
  // takes, and adding icons also switches the icon column on.
  for (int i = 0; i < CEkEasyList::kMaxIcons; ++i) ASSERT_EQ(list.AddIcon(nullptr, nullptr), i);
  EXPECT_EQ(list.AddIcon(nullptr, nullptr), -1);
  EXPECT_EQ(list.m_bIconColumn, 1);
}

// The cursor and mark are row indexes before the sort. A last of -1, or one past the end, means up
// to the final row: first 2 and last 10 on five rows sorts rows 2 to 4.
struct SortCase {
  const char* name;
  std::vector<std::string> texts;
  BOOL ascending;
  int first, last;
  int cursor, mark;
  BOOL result;
  std::vector<std::string> sorted;
};

// Case folding puts "apple" before "Zed", which plain character codes would not. The sort is
// stable, so "b", "a", "B", "A" becomes "a", "A", "b", "B".
TEST(EasyList, SortOrdersByCaseFoldedTextAndCursorAndMarkFollowTheirRows) {
  const SortCase cases[] = {
      {"ascending", {"b", "A", "c"}, 1, 0, -1, 0, 2, 1, {"A", "b", "c"}},
      {"descending", {"b", "A", "c"}, 0, 0, -1, 0, 1, 1, {"c", "b", "A"}},
      {"equal texts keep their order", {"b", "a", "B", "A"}, 1, 0, -1, 2, 3, 1, {"a", "A", "b", "B"}},
      {"only the range moves", {"z", "y", "c", "a", "b"}, 1, 2, 10, 0, 3, 1, {"z", "y", "a", "b", "c"}},
      {"negative first counts as 0", {"b", "a"}, 1, -5, -1, 1, 0, 1, {"a", "b"}},
      {"Hangul after Latin", {"\xEB\x82\x98", "Zed", "\xEA\xB0\x80", "apple"}, 1, 0, -1, 0, 1, 1,
       {"apple", "Zed", "\xEA\xB0\x80", "\xEB\x82\x98"}},
      {"first past the end", {"b", "a"}, 1, 2, -1, 0, 1, 0, {"b", "a"}},
      {"empty list", {}, 1, 0, -1, -1, -1, 0, {}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(0);
    for (const std::string& t : c.texts) list->InsertItem(-1, kestu::Utf8ToWide(t).c_str());
    // Each row remembers its index from before the sort, which is what the cursor and mark checks
    // below compare with. In the first case the cursor starts on "b" at 0; afterwards it must be
    // on row 1, whose data is still 0.
    for (int i = 0; i < list->GetCount(); ++i) list->SetItemData(i, i);
    if (c.cursor >= 0) list->SetCursor(nullptr, nullptr, c.cursor, 0);
    if (c.mark >= 0) list->SetMark(nullptr, nullptr, c.mark, 0);
    EXPECT_EQ(list->SortItems(c.ascending, c.first, c.last), c.result);
    std::vector<std::string> got;
    for (int i = 0; i < list->GetCount(); ++i) got.push_back(Text(*list, i));
    EXPECT_EQ(got, c.sorted);
    // Each row kept its data, and the cursor and mark still sit on the rows they were on.
    if (c.cursor >= 0) {
      EXPECT_EQ(list->GetItemData(list->GetCursor()), c.cursor);
    }
    if (c.mark >= 0) {
      EXPECT_EQ(list->GetItemData(list->GetMark()), c.mark);
    }
  }
}

enum class Scroll { PageUp, PageDown, LineUp, LineDown, Cursor, Mark, MarkNoScroll, DeleteLast };

// For the cursor and mark operations arg is the row and result the row index returned. For the
// others arg is unused and result is 1 when the operation took effect, 0 when it was refused.
struct ScrollCase {
  const char* name;
  int rows;
  int pages, lines;  // scrolled this far before the operation
  Scroll op;
  int arg;
  BOOL result;
  int topAfter;
};

// Pages and lines end at different places. With 10 rows and 6 slots, a page down goes to top 6 and
// leaves empty slots, while line down stops at 10 - 6 = 4. Scrolling a row into view moves as
// little as possible: row 15 from top 0 becomes the last slot, so the top is 15 - 6 + 1 = 10, and
// row 3 from top 10 becomes the first slot.
TEST(EasyList, PagesAndLinesStopAtBothEnds) {
  // Six slots of 24 pixels fit the list.
  const ScrollCase cases[] = {
      {"page down", 10, 0, 0, Scroll::PageDown, 0, 1, 6},
      {"page down at the end", 10, 1, 0, Scroll::PageDown, 0, 0, 6},
      {"page down with one page", 6, 0, 0, Scroll::PageDown, 0, 0, 0},
      {"page up", 10, 1, 0, Scroll::PageUp, 0, 1, 0},
      {"page up stops at 0", 10, 0, 4, Scroll::PageUp, 0, 1, 0},
      {"page up at the top", 10, 0, 0, Scroll::PageUp, 0, 0, 0},
      {"line down", 10, 0, 3, Scroll::LineDown, 0, 1, 4},
      {"line down at the end", 10, 0, 4, Scroll::LineDown, 0, 0, 4},
      {"line up", 10, 0, 4, Scroll::LineUp, 0, 1, 3},
      {"line up at the top", 10, 0, 0, Scroll::LineUp, 0, 0, 0},
      {"empty list pages nowhere", 0, 0, 0, Scroll::PageDown, 0, 0, 0},
      {"cursor below the page", 20, 0, 0, Scroll::Cursor, 15, 15, 10},
      {"cursor above the page", 20, 0, 10, Scroll::Cursor, 3, 3, 3},
      {"cursor on the page", 20, 0, 4, Scroll::Cursor, 9, 9, 4},
      {"mark below the page scrolls", 20, 0, 0, Scroll::Mark, 12, 12, 7},
      {"mark above the page scrolls", 20, 0, 10, Scroll::Mark, 2, 2, 2},
      {"mark below without scrolling", 20, 0, 0, Scroll::MarkNoScroll, 12, 12, 0},
      {"deleting the top row at the end pages back", 7, 1, 0, Scroll::DeleteLast, 0, 1, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(c.rows);
    ASSERT_EQ(list->GetPageSlots(), 6);
    // Each preparing step must really move the list; otherwise the case would start from a
    // different top than its table entry says.
    for (int i = 0; i < c.pages; ++i) ASSERT_EQ(list->PageDown(nullptr, nullptr), 1);
    for (int i = 0; i < c.lines; ++i) ASSERT_EQ(list->LineDown(nullptr, nullptr), 1);
    BOOL result = 0;
    switch (c.op) {
      case Scroll::PageUp: result = list->PageUp(nullptr, nullptr); break;
      case Scroll::PageDown: result = list->PageDown(nullptr, nullptr); break;
      case Scroll::LineUp: result = list->LineUp(nullptr, nullptr); break;
      case Scroll::LineDown: result = list->LineDown(nullptr, nullptr); break;
      case Scroll::Cursor: result = list->SetCursor(nullptr, nullptr, c.arg, 1); break;
      case Scroll::Mark: result = list->SetMark(nullptr, nullptr, c.arg, 1); break;
      case Scroll::MarkNoScroll: result = list->SetMark(nullptr, nullptr, c.arg, 0); break;
      // With 7 rows and one page down the top is row 6, the only row showing. Deleting it would
      // leave a blank page, so the top goes back by 6 to 0.
      case Scroll::DeleteLast: result = list->DeleteItem(c.rows - 1); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(list->GetTop(), c.topAfter);
  }
}

TEST(EasyList, CursorSetBeforeTheFirstLayoutIsScrolledIntoViewByMove) {
  CEkEasyList list;
  list.m_bShowHeader = 0;
  for (int i = 0; i < 30; ++i) list.InsertItem(-1, u"row");
  // No height has been set yet and the scroll argument is 0, so the top stays at 0 until Move lays
  // the list out.
  list.SetCursor(nullptr, nullptr, 25, 0);
  EXPECT_EQ(list.GetTop(), 0);
  list.Move(0, 0, 100, 5 * 24);
  // Five slots fit, so row 25 becomes the last visible one: 25 - 5 + 1 = 21.
  EXPECT_EQ(list.GetTop(), 21);
  list.Move(0, 0, 100, 10 * 24);  // only the first layout with rows scrolls
  EXPECT_EQ(list.GetTop(), 21);
}

// The three hit tests divide the area between them. On the check box column only HitPrefix
// answers, with the row; right of it HitSlot gives the position on the page and HitRow the row in
// it, or -1 when the slot is empty. The list covers x from 10 up to but not including 210, and its
// prefix ends before x = 26.
TEST(EasyList, HitTestsFindRowsSlotsAndPrefixes) {
  auto list = MakeList(3);
  list->m_bCheckColumn = 1;  // 16-pixel prefix; the list sits at (10, 20), slots 24 high
  struct Hit {
    int x, y;
    int row, slot, prefix;
  } hits[] = {
      {40, 21, 0, 0, -1},        // text area of row 0
      {40, 20 + 24 * 2 + 5, 2, 2, -1},
      {40, 20 + 24 * 4 + 5, -1, 4, -1},  // below the last row but inside the list
      {15, 20 + 24 + 5, -1, -1, 1},      // check box of row 1
      {15, 20 + 24 * 4 + 5, -1, -1, -1},  // check box column of an empty slot
      {5, 25, -1, -1, -1},       // left of the list
      {210, 25, -1, -1, -1},     // right edge is outside
      {40, 20 + 6 * 24 + 2, -1, -1, -1},  // the strip below the last whole slot
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(::testing::Message() << h.x << "," << h.y);
    EXPECT_EQ(list->HitRow(h.x, h.y), h.row);
    EXPECT_EQ(list->HitSlot(h.x, h.y), h.slot);
    EXPECT_EQ(list->HitPrefix(h.x, h.y), h.prefix);
  }
  // Seven rows in six slots allow exactly one line of scrolling, which the next step needs.
  for (const char16_t* t : {u"r3", u"r4", u"r5", u"r6"}) list->InsertItem(-1, t);
  ASSERT_EQ(list->LineDown(nullptr, nullptr), 1);  // scrolled: the same slot holds the next row
  EXPECT_EQ(list->HitRow(40, 21), 1);
}

TEST(EasyList, EmptyListScrollsAndHitTestsSafely) {
  auto list = MakeList(0);
  EXPECT_EQ(list->GetCursor(), -1);
  EXPECT_EQ(list->GetMark(), -1);
  EXPECT_EQ(list->PageDown(nullptr, nullptr), 0);
  EXPECT_EQ(list->LineUp(nullptr, nullptr), 0);
  EXPECT_EQ(list->HitRow(40, 25), -1);
  // Slots come from the layout and not from the rows, so an empty list still reports slot 0 here
  // while HitRow finds nothing.
  EXPECT_EQ(list->HitSlot(40, 25), 0);
  EXPECT_EQ(list->SortItems(1, 0, -1), 0);
  // A negative index means the cursor row, and an empty list has none, so the delete is refused.
  EXPECT_EQ(list->DeleteItem(-1), 0);
  EXPECT_FALSE(list->CursorTextScrolls(nullptr, 0));
}

}  // namespace
