#pragma once
// The media info panel: a box over the movie area with a File page (what the media probes found in the file
// being played, and the audio and caption choosers) and a Filter page (the filters of the playback graph).
// It also keeps the movie player's audio bookkeeping: after a load it counts the audio renderers of the graph
// and keeps exactly one audio chain, the selected one.

#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "platform/media/DShow.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

class CEkDShow2;
class CEkSmi2;

// Posted to the movie frame window by the panel's arrows (and Tab), which the movie player answers with its
// next-audio-stream and caption-class commands; wParam is the direction, -1 or +1, as a signed value.
inline constexpr UINT kMsgNextAudioStream = 0x8065;
inline constexpr UINT kMsgNextSubtitleClass = 0x8066;

class CDlgMediaInfo : public CEkFrame<CDlgMediaInfo> {
 public:
  static constexpr int kValueCount = 7;
  static constexpr int kFilterTextCapacity = 5000;

  // Box and widget places (box coordinates). Close sits in the tab row, right of the tabs, inside the
  // 550 x 340 box, so that on a 347-pixel-high panel it is in sight and can be tapped.
  static constexpr int kBoxWidth = 550;
  static constexpr int kBoxHeight = 340;
  static constexpr RECT kCloseRect = {449, 74, 449 + 80, 74 + 30};

  const WCHAR* FrameClassName() const override { return u"DlgMediaInfo"; }

  // Probes the file and shows what was found; a file the probes cannot read shows seven empty values.
  void ShowFile(const WCHAR* path);
  // Counts the audio and video renderers of the player's graph into the filter table and lists the filters
  // on the Filter page. 1 when the graph's filters could be read, else 0 (empty list); 0 without a player.
  int CountStreams(CEkDShow2* pPlayer);
  // With two or more audio renderers, removes every audio chain of the player's graph but the selected one
  // (an index outside the streams selects the first) and shows "Audio i/n"; otherwise shows "Audio 1".
  void SelectAudioStream(CEkDShow2* pPlayer, int iSelected);
  // The same on a graph itself.
  int CountGraphStreams(IFilterGraph* pGraph);
  void SelectGraphAudioStream(IFilterGraph* pGraph, int iSelected);
  // The caption label: the store's current class name, or "NONE" without a store.
  void ShowCaptionName(const CEkSmi2* pSubtitles);
  // Playback closed: empty values and filter list, "Audio 1", "NONE".
  void ResetInfo();

  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  CEkVideoInfo2 m_videoInfo;  // what the probes found about the video stream; the movie player clears it
  CEkAudioInfo2 m_audioInfo;  // and about the audio stream
  int m_iCountAudio = 0;      // audio renderers of the graph, as CountStreams found them
  int m_iCountVideo = 0;      // video renderers
  WCHAR m_szFilterText[kFilterTextCapacity] = {};  // each listed filter's name and an empty line

  // Widgets; none owns anything (the tree does). Null outside Build..Clear.
  CEkEasyIcon* m_pBox = nullptr;  // the root: the background carrying the title
  CEkEasyIcon* m_pFilePage = nullptr;
  CEkEasyText* m_pLabels[kValueCount] = {};
  CEkEasyText* m_pValues[kValueCount] = {};  // format, audio codec, rate, bit rate, video codec, size, frame rate
  CEkEasyText* m_pAudioBox = nullptr;
  CEkEasyButton* m_pAudioPrev = nullptr;
  CEkEasyText* m_pAudioLabel = nullptr;
  CEkEasyButton* m_pAudioNext = nullptr;
  CEkEasyText* m_pCaptionBox = nullptr;
  CEkEasyButton* m_pCaptionPrev = nullptr;
  CEkEasyText* m_pCaptionLabel = nullptr;
  CEkEasyButton* m_pCaptionNext = nullptr;
  CEkEasyIcon* m_pFilterPage = nullptr;
  CEkEasyText* m_pFilterText = nullptr;
  CEkEasyIcon* m_pTabBar = nullptr;
  CEkEasyButton* m_pFileTab = nullptr;
  CEkEasyButton* m_pFilterTab = nullptr;
  CEkEasyButton* m_pClose = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  BOOL FillsBlack() const override { return TRUE; }

 private:
  void ShowPage(HWND hWnd, bool filePage);
  void Close();
  // Sets a text widget and repaints it at once when it is on screen.
  void SetAndRepaint(CEkEasyText* widget, const WCHAR* text);
  void Repaint(CEkEasyWnd* widget);
  void PostToMovie(UINT message, WPARAM wParam, LPARAM lParam);
  void LogCounts() const;
};

inline CDlgMediaInfo*& g_mediaInfo = CDlgMediaInfo::s_pThis;
