#pragma once
// The two directions between the player frames and the play list panel. The frames (control bar, movie
// player, main window) sit above this folder and the panel in it, so each side reaches the other through
// one of these interfaces; the panel needs answers at once (did the file open?), which a posted message
// cannot give.

#include "platform/base/Types.h"

// What the play list panel asks of the player frames (control bar, movie player, main window).
// Implemented in frames/ (by the control bar); null until the control bar object exists.
class IPlaybackFrames {
 public:
  virtual ~IPlaybackFrames() = default;
  // The control bar's PlayFile: opens and plays the file. 1 when playback started, 0 otherwise (then
  // playback is stopped and the movie/caption frames are hidden). continueChoice: -1 = the resume setting
  // decides, 0 = from the start, 1 = resume at startSeconds.
  virtual int PlayFile(const WCHAR* pszPath, int iStartSeconds, int iAudioStream, int iContinue) = 0;
  // The control bar's StopPlayback: closes the media; keepVideo 0 also hides the movie and caption frames.
  virtual void StopPlayback(BOOL bKeepVideo) = 0;
  // A file is open in the movie player (its graph exists; playing or paused).
  virtual BOOL IsMediaOpen() = 0;
  // Playback position of the open file in 100-ns units; 0 when none.
  virtual LONGLONG GetPosition() = 0;
  // The main window's StepViewMode (normal <-> full view) followed by a repaint of the main window.
  virtual void StepViewMode() = 0;
  // Shows the control bar (the panel's Close and Esc).
  virtual void ShowControlBar() = 0;
  // The movie frame's window, where the panel forwards Space, Left, Right and F8 (down and up).
  virtual HWND GetMovieWindow() = 0;
  // The movie player's NextAudioStream(direction) (Tab).
  virtual void NextAudioStream(int iDirection) = 0;
  // A notice over the movie area for dwMs milliseconds: what the user should know of (a file left out of a
  // full list, for example). The text is copied.
  virtual void ShowNotice(const WCHAR* pszText, DWORD dwMs) = 0;
  // The play list panel shown in the normal view (after playback stopped on failures).
  virtual void ShowPlayListPanel() = 0;
};

// What the player frames ask of the play list panel. Implemented by CDlgPlayList (it derives from it and
// sets g_playListPanel in its constructor, clears it in its destructor). Null means "no panel": the frames
// then stop playback at an end, and the play button does nothing with no media open.
class IPlayListPanel {
 public:
  virtual ~IPlayListPanel() = default;
  // PlayEntry(row, continue choice): row -1 = cursor row. 1 when playback started.
  virtual int PlayEntry(int iRow, int iContinue) = 0;
  // StopAndRemember(keep video, at end): resume position of the playing entry (-1 at end), then
  // IPlaybackFrames::StopPlayback(keep video).
  virtual void StopAndRemember(BOOL bKeepVideo, BOOL bAtEnd) = 0;
  // The end-of-entry rule with the failure guard. Called by the movie player for a completion more than
  // 1000 ms after the open (bFailed 0), for an early completion, a user abort, an error abort and a stall of
  // 5 s (bFailed 1). Runs inside the movie frame's WM_GRAPHEVENT / timer handler, under g_uiLock.
  virtual void EndOfEntry(BOOL bFailed) = 0;
  // The previous (-1) or next (1) entry by the play mode, by the rule of an entry's end: "PLAY ALL" stops
  // after the last entry (and starts the first again before it), "REPEAT ALL" wraps, "REPEAT ONE" plays
  // the same entry again, "RANDOM" takes the next of the shuffle. The entry left keeps its position; an
  // entry that will not open is skipped by the failure rule. 1 when another entry started.
  virtual int StepEntry(int iDirection) = 0;
  // The reopen flag: 1 = show the panel again whenever a new entry starts (read by PlayFile).
  virtual int GetReopenFlag() = 0;
  virtual void SetReopenFlag(int iReopen) = 0;
};

inline IPlaybackFrames* g_playbackFrames = nullptr;  // set by the control bar's constructor
inline IPlayListPanel* g_playListPanel = nullptr;    // set by the play list panel's constructor
