// Damaged media through the program's player: every media fixture cut at evenly spaced points and, in as
// many copies, with one byte changed at a random place (fixed seed), each started from the play list panel
// and played by the movie player on the headless host until the panel's end-of-entry rule stops it.
//
// A run ends with the open failing, with an error (the player's failure end) or with a completion. A run
// that neither ends nor moves on for 10 s of the manual clock (which keeps pace with the pipeline) is a hang;
// a crash ends the program before it prints its figures. After every run the play list files must differ
// from before only as the resume rule says: the played entry marked as ended and made the playing one.
//
// KESTU_DAMAGED_POINTS (default 2) sets the cuts and the changed copies per fixture, KESTU_DAMAGED_SEED the
// seed, KESTU_DAMAGED_ONLY a text the runs' names must hold (to repeat one finding). tests/reliability/run-long
// runs 20 and 20.

#include "tests/frames/FramesFixture.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CWFrameCaption.h"
#include "library/CDlgPlayList.h"
#include "library/PlayListFiles.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/media/Com.h"
#include "tests/support/TestEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDamagedRow = 2;           // the played entry, last of three, so PLAY ALL stops after it
constexpr int kStoredResume = 5;         // its resume seconds before each run
constexpr ULONGLONG kStillLimitMs = 10000;  // manual time a run may stand without moving before it is a hang

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The real panel, recording the ends the movie player hands it before applying its rule.
class RecordingPanel : public CDlgPlayList {
 public:
  void EndOfEntry(BOOL bFailed) override {
    m_ends.push_back(bFailed ? 1 : 0);
    CDlgPlayList::EndOfEntry(bFailed);
  }
  std::vector<int> m_ends;  // 1 failed, 0 normal, one per end handed over
};

// The frames the player reports to besides the movie frame and the control bar: the caption frame and the
// media info panel, whose probes read each damaged file too.
struct SideFrames {
  ~SideFrames() {
    for (CEkFrameWnd* frame : {static_cast<CEkFrameWnd*>(&mediaInfo), static_cast<CEkFrameWnd*>(&caption)})
      if (frame->m_hWnd) DestroyWindow(frame->m_hWnd);
  }
  CWFrameCaption caption;
  CDlgMediaInfo mediaInfo;
};

struct Variant {
  std::string name;   // fixture and damage, for the log
  std::string ext;    // the fixture's file name ending
  std::string bytes;  // the damaged file
};

std::vector<Variant> MakeVariants(int points, unsigned seed) {
  std::vector<Variant> variants;
  std::mt19937 random(seed);
  std::vector<fs::path> fixtures;
  for (const auto& entry : fs::directory_iterator(fs::path(KESTU_TEST_DATA) / "media"))
    if (entry.path().extension() != ".smi") fixtures.push_back(entry.path());
  std::sort(fixtures.begin(), fixtures.end());
  for (const fs::path& fixture : fixtures) {
    const std::string whole = ReadBytes(fixture);
    const std::string name = fixture.filename().string();
    if (whole.empty()) {
      variants.push_back({name + " as it is", fixture.extension().string(), whole});
      continue;
    }
    for (int i = 1; i <= points; ++i) {
      const size_t cut = whole.size() * i / (points + 1);
      variants.push_back({name + " cut at " + std::to_string(cut), fixture.extension().string(), whole.substr(0, cut)});
    }
    for (int i = 0; i < points; ++i) {
      std::string changed = whole;
      const size_t at = std::uniform_int_distribution<size_t>(0, whole.size() - 1)(random);
      changed[at] = static_cast<char>(changed[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
      variants.push_back({name + " byte " + std::to_string(at) + " changed", fixture.extension().string(), changed});
    }
  }
  return variants;
}

class DamagedMedia : public FramesFixture {
 protected:
  void SetUp() override {
    FramesFixture::SetUp();
    kestu::PlatformConfigOverride("media", "audio", "null");
    kestu::PlatformConfigOverride("media", "sync", "off");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    g_settings.SetPlayMode(0);  // PLAY ALL: the last entry's end stops playback
    g_settings.SetResume(1);
    g_osClass = u"Vista";
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\damaged-app");
    m_config = fs::path(kestu::test::TestRoot()) / "home" / "damaged-app" / "config";
    m_media = fs::path(kestu::test::TestRoot()) / "home" / "media";
    for (const fs::path& folder : {m_config.parent_path(), m_media}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    OpenFrames();
    m_side = std::make_unique<SideFrames>();
    ASSERT_TRUE(m_side->caption.CreateFrame(nullptr, m_movie->m_hWnd));
    ASSERT_TRUE(m_side->mediaInfo.CreateFrame(nullptr, m_bar->m_hWnd));
    m_panel = std::make_unique<RecordingPanel>();
    kestu::test::PumpUntilIdle();
  }
  void TearDown() override {
    if (m_bar && m_bar->m_hWnd) m_bar->StopPlayback(TRUE);
    m_panel.reset();
    m_side.reset();
    FramesFixture::TearDown();
    CoUninitialize();
    kestu::PlatformConfigOverride("media", "sync", "");
  }

  // Three entries in the first list, the damaged file last with a resume position; returns its path.
  std::u16string PrepareList(int run, const std::string& ext) {
    const std::u16string path = kestu::Utf8ToWide("C:\\media\\run" + std::to_string(run) + ext);
    PlayListStore& store = m_panel->Store();
    store.SelectList(0, FALSE);
    store.ClearCurrentList();
    store.AppendEntries({{u"C:\\media\\before.avi", u"before.avi"}, {u"C:\\media\\middle.mp3", u"middle.mp3"},
                         {path, path.substr(9)}});
    store.GetCurrent().GetEntry(0)->m_iResume = 12;
    store.GetCurrent().GetEntry(kDamagedRow)->m_iResume = kStoredResume;
    store.SetMark(0);
    store.SetListChanged(0);
    store.SaveAllLists();
    return path;
  }

  struct StoredList {
    std::vector<std::u16string> paths;
    std::vector<int> resumes;
    int cursor = -1;
    int mark = -1;
    bool read = false;
  };
  static StoredList ReadList() {
    StoredList stored;
    CPlayList rows;
    stored.read = ReadPlayListFile(u"C:\\damaged-app\\config\\Playlist(0).kestu", rows, &stored.cursor, &stored.mark) == 1;
    for (int row = 0; row < rows.GetCount(); ++row) {
      stored.paths.push_back(rows.GetEntry(row)->m_strPath);
      stored.resumes.push_back(rows.GetEntry(row)->m_iResume);
    }
    return stored;
  }

  // What differs in the play list files from before the run other than the resume rule's changes (the
  // played entry marked as ended and made the playing one); empty when nothing does.
  std::string UnexpectedListChanges(const std::vector<std::string>& before, const StoredList& list, bool opened) {
    m_panel->Store().SaveAllLists();
    for (int other = 1; other < PlayListStore::kListCount; ++other)
      if (ReadBytes(ListFile(other)) != before[other]) return "list " + std::to_string(other) + " changed";
    if (ReadBytes(m_config / "Userlist.kestu") != before[PlayListStore::kListCount]) return "the index changed";
    StoredList expected = list;
    if (opened) {
      expected.resumes[kDamagedRow] = -1;
      expected.mark = kDamagedRow;
    }
    const StoredList after = ReadList();
    if (!after.read) return "list 0 unreadable";
    if (after.paths != expected.paths) return "list 0 entries changed";
    for (size_t row = 0; row < after.resumes.size(); ++row)
      if (after.resumes[row] != expected.resumes[row])
        return "entry " + std::to_string(row) + " resumes at " + std::to_string(after.resumes[row]);
    if (after.cursor != expected.cursor) return "the cursor is " + std::to_string(after.cursor);
    if (after.mark != expected.mark) return "the playing mark is " + std::to_string(after.mark);
    return "";
  }

  fs::path ListFile(int list) const { return m_config / ("Playlist(" + std::to_string(list) + ").kestu"); }

  std::vector<std::string> ListBytes() const {
    std::vector<std::string> bytes;
    for (int list = 0; list < PlayListStore::kListCount; ++list) bytes.push_back(ReadBytes(ListFile(list)));
    bytes.push_back(ReadBytes(m_config / "Userlist.kestu"));
    return bytes;
  }

  std::unique_ptr<SideFrames> m_side;
  std::unique_ptr<RecordingPanel> m_panel;
  fs::path m_config;
  fs::path m_media;
};

TEST_F(DamagedMedia, EveryRunEndsAndOnlyTheResumeRuleTouchesTheList) {
  const char* pointsText = std::getenv("KESTU_DAMAGED_POINTS");
  const char* seedText = std::getenv("KESTU_DAMAGED_SEED");
  const int points = pointsText ? std::max(1, std::atoi(pointsText)) : 2;
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 21u;
  const char* only = std::getenv("KESTU_DAMAGED_ONLY");
  std::vector<Variant> variants = MakeVariants(points, seed);
  if (only)
    variants.erase(std::remove_if(variants.begin(), variants.end(),
                                  [&](const Variant& v) { return v.name.find(only) == std::string::npos; }),
                   variants.end());
  int runs = 0, openFailures = 0, errors = 0, completions = 0, hangs = 0, listChanges = 0;
  for (const Variant& variant : variants) {
    const std::u16string path = PrepareList(runs, variant.ext);
    WriteBytes(m_media / ("run" + std::to_string(runs) + variant.ext), variant.bytes);
    const std::vector<std::string> before = ListBytes();
    const StoredList list = ReadList();
    ASSERT_TRUE(list.read && list.resumes.size() == 3 && list.resumes[kDamagedRow] == kStoredResume);
    ++runs;
    std::printf("run %d: %s\n", runs, variant.name.c_str());
    std::fflush(stdout);
    m_panel->m_ends.clear();
    const bool opened = m_panel->PlayEntry(kDamagedRow, 0) == 1;
    // The pipeline outruns the clock here, so without this every end would fall in the first second, which
    // the player counts as a failure whatever the file did; past it, its ends say what the file did.
    Sleep(1001);
    kestu::test::PumpUntilIdle();
    if (!opened) {
      ++openFailures;
    } else {
      // The manual clock keeps pace with real time, so the player's own one-second checks see the pipeline.
      LONGLONG lastPosition = -1;
      ULONGLONG lastMove = GetTickCount64();
      while (m_panel->m_ends.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kestu::test::RunFor(10);
        kestu::test::PumpUntilIdle();
        if (!m_bar->IsMediaOpen()) break;
        const LONGLONG position = m_bar->GetPosition();
        if (position != lastPosition) {
          lastPosition = position;
          lastMove = GetTickCount64();
        } else if (GetTickCount64() - lastMove > kStillLimitMs) {
          break;
        }
      }
      if (m_panel->m_ends.empty()) {
        ++hangs;
        ADD_FAILURE() << variant.name << ": no end after " << kStillLimitMs << " ms without moving (length "
                      << m_movie->m_iDurationSeconds << " s, at " << m_movie->GetPosition() << ")";
        m_bar->StopPlayback(FALSE);
      } else {
        ++(m_panel->m_ends.front() ? errors : completions);
      }
    }
    EXPECT_FALSE(m_bar->IsMediaOpen()) << variant.name << ": the rule stops playback at the last entry";
    const std::string change = UnexpectedListChanges(before, list, opened);
    if (!change.empty()) {
      ++listChanges;
      ADD_FAILURE() << variant.name << ": " << change;
    }
    std::error_code ec;
    fs::remove(m_media / ("run" + std::to_string(runs - 1) + variant.ext), ec);
  }
  std::printf("damaged media: runs %d, crashes 0, hangs %d, open failures %d, errors %d, completions %d, "
              "play list changes beyond the resume rule %d (points %d, seed %u)\n",
              runs, hangs, openFailures, errors, completions, listChanges, points, seed);
  EXPECT_EQ(hangs, 0);
  EXPECT_EQ(listChanges, 0);
}

}  // namespace
