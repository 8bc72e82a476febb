/*
 * Builds the info box as a widget tree and fills it from two sources: media probes on a file path,
 * and a scan of the playback graph into the shared filter table. A graph has to be counted before
 * an audio stream is selected, because the selection works on the table entries and the audio
 * count that the scan left behind. The arrows change no stream here; they post a command to the
 * key target window. Texts are stored in the widgets even when nothing is on screen, and are drawn
 * only when visible.
 */
#include "mediainfo/CDlgMediaInfo.h"

#include "app/AppGlobals.h"
#include "app/PanelFocus.h"
#include "foundation/FoundationGlobals.h"
#include "mediainfo/CEkFilterTable.h"
#include "mediainfo/MediaProbe.h"
#include "platform/base/FormatWide.h"
#include "platform/base/Log.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "playback/CEkDShow2.h"
#include "playback/CEkSmi2.h"
#include "toolkit/SkinWidgets.h"

#include <memory>

namespace {

constexpr COLORREF kTextColor = 0xBCBCBC;
constexpr int kNumberCapacity = 260;

constexpr const WCHAR* kLabels[CDlgMediaInfo::kValueCount] = {
    u"File Format", u"Audio Codec", u"Sampling Rate", u"Bit Rate", u"Video Codec", u"Video Size", u"Frame Rate",
};
// Rows of one group are 24 pixels apart and groups 38 apart: 10, then 48, 72, 96 for audio, then
// 134, 158, 182 for video.
constexpr int kRowTops[CDlgMediaInfo::kValueCount] = {10, 48, 72, 96, 134, 158, 182};
// The audio rows leave room for the audio chooser beside them.
constexpr int kValueWidths[CDlgMediaInfo::kValueCount] = {365, 186, 186, 186, 365, 365, 365};

CEkEasyIcon* AddIcon(CEkEasyWnd* parent, int id) { return AddSkinIcon(g_hInstance, parent, id); }

CEkEasyButton* AddButton(CEkEasyWnd* parent, int firstId, bool selectable) {
  return AddSkinButton(g_hInstance, parent, firstId, selectable);
}

CEkEasyText* AddText(CEkEasyWnd* parent, const WCHAR* text, int format) {
  CEkEasyText* widget = AddWidget(parent, new CEkEasyText(text, kTextColor, g_language.FontFace, 10, 700, 0, 0, 1));
  widget->m_nFormat = format;
  return widget;
}

// "Audio :" or "Caption :" with a previous arrow, a label and a next arrow below the title.
CEkEasyText* AddChooser(CEkEasyWnd* page, const WCHAR* title, int prevId, const WCHAR* label, CEkEasyButton** prev,
                        CEkEasyText** text, CEkEasyButton** next) {
  // Layout finds the three children through m_pChild and m_pNext, so they have to be created in
  // the order previous, label, next.
  CEkEasyText* box = AddText(page, title, 0);
  *prev = AddButton(box, prevId, false);
  *text = AddText(box, label, 5);
  *next = AddButton(box, prevId + 2, false);
  return box;
}

}  // namespace

void CDlgMediaInfo::Build(HWND) {
  // Drops the pointers into an earlier tree before the new root replaces it.
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>(LoadBitmap(g_hInstance, 15000));
  m_pBox = static_cast<CEkEasyIcon*>(m_pRoot.get());
  m_pShown = m_pBox;
  m_pFilePage = AddIcon(m_pBox, 15001);
  for (int i = 0; i < kValueCount; ++i) {
    m_pLabels[i] = AddText(m_pFilePage, kLabels[i], 6);
    m_pValues[i] = AddText(m_pFilePage, u"", 4);
  }
  m_pAudioBox = AddChooser(m_pFilePage, u"Audio :", 15011, u"Audio 1", &m_pAudioPrev, &m_pAudioLabel, &m_pAudioNext);
  m_pCaptionBox =
      AddChooser(m_pFilePage, u"Caption :", 15015, u"NONE", &m_pCaptionPrev, &m_pCaptionLabel, &m_pCaptionNext);
  m_pFilterPage = AddIcon(m_pBox, 15002);
  // The start state has to agree with the tab selected below: File page shown, Filter page hidden.
  m_pFilterPage->m_bShow = FALSE;
  m_pFilterText = AddText(m_pFilterPage, u"", 16);
  m_pTabBar = AddWidget(m_pBox, new CEkEasyIcon());
  m_pFileTab = AddButton(m_pTabBar, 15005, true);
  m_pFilterTab = AddButton(m_pTabBar, 15008, true);
  m_pFileTab->Select(nullptr);
  m_pClose = AddButton(m_pBox, 15003, false);
}

void CDlgMediaInfo::Clear() {
  // These pointers own nothing, so they are nulled before the base class clears the frame. Methods
  // that test m_pBox or a widget pointer then skip the display part.
  m_pBox = m_pFilePage = m_pFilterPage = m_pTabBar = nullptr;
  for (int i = 0; i < kValueCount; ++i) m_pLabels[i] = m_pValues[i] = nullptr;
  m_pAudioBox = m_pAudioLabel = m_pCaptionBox = m_pCaptionLabel = m_pFilterText = nullptr;
  m_pAudioPrev = m_pAudioNext = m_pCaptionPrev = m_pCaptionNext = nullptr;
  m_pFileTab = m_pFilterTab = m_pClose = nullptr;
  CEkFrameWnd::Clear();
}

void CDlgMediaInfo::Layout(int width, int height) {
  if (!m_pBox) return;
  // Centres the box with integer division: in an area of 800 x 347 it gets left 400 - 275 = 125
  // and top 173 - 170 = 3. An area smaller than the box gives negative offsets, so the box is cut
  // on both sides.
  const LONG left = width / 2 - kBoxWidth / 2;
  const LONG top = height / 2 - kBoxHeight / 2;
  m_pBox->SetRect(RECT{left, top, left + kBoxWidth, top + kBoxHeight});
  m_pFilePage->Move(10, 107, 530, 213);
  for (int i = 0; i < kValueCount; ++i) {
    m_pLabels[i]->Move(10, kRowTops[i], 125, 22);
    m_pValues[i]->Move(157, kRowTops[i], kValueWidths[i], 22);
  }
  // The audio values end at 157 + 186 = 343, which leaves 17 pixels before this chooser.
  m_pAudioBox->Move(360, 62, 154, 32);
  m_pCaptionBox->Move(360, 139, 154, 32);
  for (CEkEasyWnd* chooser : {static_cast<CEkEasyWnd*>(m_pAudioBox), static_cast<CEkEasyWnd*>(m_pCaptionBox)}) {
    // Depends on the creation order in AddChooser: previous arrow, label, next arrow.
    CEkEasyWnd* prev = chooser->m_pChild;
    prev->Move(0, 24, 38, 30);
    prev->m_pNext->Move(38, 24, 76, 30);
    prev->m_pNext->m_pNext->Move(120, 24, 38, 30);
  }
  m_pFilterPage->Move(10, 107, 530, 213);
  m_pFilterText->Move(10, 14, 510, 185);
  m_pTabBar->Move(20, 71, 182, 38);
  m_pFileTab->Move(0, 0, 90, 38);
  m_pFilterTab->Move(92, 0, 90, 38);
  m_pClose->Move(kCloseRect.left, kCloseRect.top, kCloseRect.right - kCloseRect.left, kCloseRect.bottom - kCloseRect.top);
}

// ---- what the panel shows ----

void CDlgMediaInfo::Repaint(CEkEasyWnd* widget) {
  // A widget that is not shown is not drawn here; ShowPage draws the whole box when its page comes
  // up.
  if (widget && m_hWnd && IsWindowVisible(m_hWnd) && widget->IsShown()) widget->Draw(m_hWnd, nullptr);
}

void CDlgMediaInfo::SetAndRepaint(CEkEasyText* widget, const WCHAR* text) {
  // Lets the stream methods do their work on the graph while no widgets exist.
  if (!widget) return;
  widget->SetText(text);
  Repaint(widget);
}

void CDlgMediaInfo::ShowFile(const WCHAR* path) {
  // Both records start empty, so nothing of the previous file survives a probe that fills only one of them.
  m_videoInfo.Clear();
  m_audioInfo.Clear();
  const int found = ProbeMediaFile(&m_videoInfo, path, &m_audioInfo);
  // The two records are filled even without widgets; only the display below needs them.
  if (!m_pBox) return;
  // Blank values keep an unreadable file from showing cleared numbers such as "0.0 KHz".
  if (found <= 0) {
    for (CEkEasyText* value : m_pValues) value->SetText(u"");
  } else {
    WCHAR number[kNumberCapacity];
    m_pValues[0]->SetText(m_videoInfo.m_szContainer);
    m_pValues[1]->SetText(m_audioInfo.m_szCodec);
    // 44100 Hz becomes "44.1 KHz", and below 128000 bits per second become "128 Kbps". An audio
    // record still at its cleared zeros shows "0.0 KHz" and "0 Kbps".
    kestu::FormatWide(number, kNumberCapacity, "%.1f KHz", m_audioInfo.m_dSamplingRate / 1000);
    m_pValues[2]->SetText(number);
    kestu::FormatWide(number, kNumberCapacity, "%.0f Kbps", m_audioInfo.m_dBitRate / 1000);
    m_pValues[3]->SetText(number);
    m_pValues[4]->SetText(m_videoInfo.m_szCodec);
    kestu::FormatWide(number, kNumberCapacity, "%d x %d", m_videoInfo.m_iWidth, m_videoInfo.m_iHeight);
    m_pValues[5]->SetText(number);
    kestu::FormatWide(number, kNumberCapacity, "%.02f", m_videoInfo.m_dFrameRate);
    m_pValues[6]->SetText(number);
  }
  Repaint(m_pFilePage);
}

void CDlgMediaInfo::ShowCaptionName(const CEkSmi2* pSubtitles) {
  // "NONE" stands for three cases: no store, a store without classes, and a class whose name is
  // null.
  const WCHAR* name = pSubtitles && pSubtitles->GetClassCount() >= 1 ? pSubtitles->GetClassName() : u"NONE";
  SetAndRepaint(m_pCaptionLabel, name ? name : u"NONE");
}

void CDlgMediaInfo::ResetInfo() {
  // The filter text is emptied even when there are no widgets. The stream counts and both probe
  // records are left untouched here.
  m_szFilterText[0] = 0;
  if (!m_pBox) return;
  for (CEkEasyText* value : m_pValues) value->SetText(u"");
  m_pFilterText->SetText(u"");
  m_pAudioLabel->SetText(u"Audio 1");
  m_pCaptionLabel->SetText(u"NONE");
  Repaint(m_pFilePage);
  Repaint(m_pFilterPage);
}

void CDlgMediaInfo::LogCounts() const {
  KLOG("mediainfo", "m_iCountAudio : %d, m_iCountVideo : %d", m_iCountAudio, m_iCountVideo);
}

// ---- the graph's streams ----

int CDlgMediaInfo::CountStreams(CEkDShow2* pPlayer) {
  // Without a player the null graph still goes through the scan, which empties the table and sets
  // both counts to 0.
  return CountGraphStreams(pPlayer ? pPlayer->GetGraphBuilder() : nullptr);
}

void CDlgMediaInfo::SelectAudioStream(CEkDShow2* pPlayer, int iSelected) {
  SelectGraphAudioStream(pPlayer ? pPlayer->GetGraphBuilder() : nullptr, iSelected);
}

int CDlgMediaInfo::CountGraphStreams(IFilterGraph* pGraph) {
  CEkFilterTable* table = g_filterTable;
  // Starts at zero so that a missing table also leaves both counts at 0.
  CEkFilterTable::Counts counts{0, 0};
  const bool scanned = table && table->Scan(pGraph, m_szFilterText, kFilterTextCapacity, &counts);
  m_iCountAudio = counts.iAudioRenderers;
  m_iCountVideo = counts.iVideoRenderers;
  if (!scanned) {
    m_szFilterText[0] = 0;
    SetAndRepaint(m_pFilterText, u"");
    return 0;
  }
  // With at most one audio renderer there is nothing to choose, so the filter references are given
  // back at once. With two or more they stay held, because SelectGraphAudioStream needs them to
  // remove filters; it releases them at its end.
  if (m_iCountAudio <= 1) {
    table->ReleaseFilters();
    LogCounts();
    SetAndRepaint(m_pAudioLabel, u"Audio 1");
  }
  SetAndRepaint(m_pFilterText, m_szFilterText);
  return 1;
}

void CDlgMediaInfo::SelectGraphAudioStream(IFilterGraph* pGraph, int iSelected) {
  CEkFilterTable* table = g_filterTable;
  // Past this test the table has to hold the entries of a CountGraphStreams call on this same
  // graph, with their filter references not yet released.
  if (!pGraph || !table || m_iCountAudio < 2) {
    SetAndRepaint(m_pAudioLabel, u"Audio 1");
    return;
  }
  // The recount below sees only the reduced graph and overwrites both members. With three streams
  // it would leave an audio count of 1, and the next selection would stop at the test above.
  const int countAudio = m_iCountAudio;
  const int countVideo = m_iCountVideo;
  // An index left over from a file with more streams would otherwise remove every chain.
  if (iSelected < 0 || iSelected >= countAudio) iSelected = 0;
  // Marking reads the links between entries and removing drops their filters, so the order is
  // fixed. The new scan afterwards brings the table and the Filter page in line with what is left
  // in the graph.
  table->MarkAudioChains(iSelected);
  table->RemoveMarked(pGraph);
  CountGraphStreams(pGraph);
  for (int i = 0; i < table->Count(); ++i) {
    const CEkFilterTable::Entry& e = table->At(i);
    KLOG("mediainfo", "%d -> %d [%s] ([%d/%d], A%d, V%d)", i, e.iLink, e.bKeep ? "o" : "x", e.iInputs, e.iOutputs,
         e.iAudioInputs, e.iVideoInputs);
  }
  // The count keeps standing for every audio stream of the file, so the arrows can reach the others.
  m_iCountAudio = countAudio;
  m_iCountVideo = countVideo;
  WCHAR label[kNumberCapacity];
  // iSelected counts from 0 and the label from 1: index 1 of 3 streams reads "Audio 2/3". This
  // replaces the "Audio 1" that the recount may have set.
  kestu::FormatWide(label, kNumberCapacity, "Audio %d/%d", iSelected + 1, countAudio);
  SetAndRepaint(m_pAudioLabel, label);
  // The recount releases the references itself only when it finds at most one audio renderer; this
  // covers the other case. Releasing twice does no harm, since the pointers are nulled.
  table->ReleaseFilters();
  LogCounts();
}

// ---- commands and keys ----

void CDlgMediaInfo::OnClick(HWND hWnd, UINT, int, int) {
  CEkEasyWnd* pressed = m_pPressed;
  if (!pressed) return;
  if (pressed == m_pClose) {
    Close();
  } else if (pressed == m_pFileTab) {
    ShowPage(hWnd, true);
  } else if (pressed == m_pAudioPrev || pressed == m_pAudioNext) {
    // The cast turns -1 into the largest WPARAM value, so the receiver has to read it back as
    // signed.
    PostToMovie(kMsgNextAudioStream, static_cast<WPARAM>(pressed == m_pAudioPrev ? -1 : 1), 0);
  } else if (pressed == m_pCaptionPrev || pressed == m_pCaptionNext) {
    PostToMovie(kMsgNextSubtitleClass, static_cast<WPARAM>(pressed == m_pCaptionPrev ? -1 : 1), 0);
  } else if (pressed == m_pFilterTab) {
    ShowPage(hWnd, false);
  }
}

void CDlgMediaInfo::ShowPage(HWND hWnd, bool filePage) {
  m_pFilePage->m_bShow = filePage;
  m_pFilterPage->m_bShow = !filePage;
  (filePage ? m_pFileTab : m_pFilterTab)->Select(nullptr);
  // Both pages occupy the same rectangle, so the whole box is drawn to replace one with the other.
  m_pBox->Draw(hWnd, nullptr);
}

void CDlgMediaInfo::Close() {
  Show(FALSE, 1, HWND_NOTOPMOST);
  FocusAfterPanelClose();
}

void CDlgMediaInfo::PostToMovie(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a target window the message is dropped.
  if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
}

LRESULT CDlgMediaInfo::OnKeyDown(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded for every key, handled or not, because OnKeyUp compares the release with it.
  s_heldKey = static_cast<UINT>(wParam);
  switch (wParam) {
    case VK_TAB:
      // Tab acts at key-down, so holding it posts the command again with each auto-repeat.
      PostToMovie(kMsgNextAudioStream, 1, 0);
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_SPACE:
    case VK_F8:
      PostToMovie(message, wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CDlgMediaInfo::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the key recorded last counts. If Space goes down and then F8, the release of Space is
  // ignored and that of F8 is passed on.
  if (s_heldKey != static_cast<UINT>(wParam)) return 0;
  s_heldKey = 0;
  if (wParam == VK_SPACE || wParam == VK_F8) {
    // The movie frame acts on these at key-up, so it gets both halves of the press.
    PostToMovie(message, wParam, lParam);
  } else if (wParam == VK_ESCAPE) {
    // Closing at key-up keeps the release of Esc from reaching the window that gets the focus
    // next.
    Close();
  }
  return 0;
}
