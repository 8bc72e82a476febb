// The movie player and the control bar's playback on the headless host: real files through the players,
// the manual clock for the program's own timings (the pipeline runs on real time, so waits end on what
// the player reports, never on how long it took).
#include "tests/frames/FramesFixture.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "foundation/CEkRegistry.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/GuidText.h"
#include "frames/CPlaybackMonitor.h"
#include "frames/CWFrameCaption.h"
#include "library/PlaybackLinks.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "mediainfo/CEkFilterTable.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Region.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "frames/CDlgDualIcon.h"
#include "platform/media/Com.h"
#include "platform/media/GstAssertions.h"
#include "platform/sys/Registry.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"
#include "tests/support/TestEnv.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Media positions count in units of 100 nanoseconds, so this many make one second.
constexpr LONGLONG kSecond = 10000000;

// Records what the movie player hands to the play list.
class RecordingPlayList : public IPlayListPanel {
 public:
  RecordingPlayList() { g_playListPanel = this; }
  ~RecordingPlayList() override { g_playListPanel = nullptr; }
  int PlayEntry(int, int) override { return 0; }
  void StopAndRemember(BOOL bKeepVideo, BOOL) override { g_playbackFrames->StopPlayback(bKeepVideo); }
  void EndOfEntry(BOOL bFailed) override { m_ends.push_back(bFailed ? 1 : 0); }
  int StepEntry(int) override { return 0; }
  int GetReopenFlag() override { return m_iReopen; }
  void SetReopenFlag(int iReopen) override { m_iReopen = iReopen; }

  std::vector<int> m_ends;  // one per end handed over: 1 failed, 0 normal
  int m_iReopen = 0;
};

// Files of the later media types as their usual encoders write them (default settings, tags, 13.5 s: past
// every timer of the player), made once per run of the test program.
fs::path MadeMedia(const std::string& name) {
  const std::string audio = "audiotestsrc num-buffers=582 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert";
  const std::string audio48 = "audiotestsrc num-buffers=633 samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 ! audioconvert";
  const std::string tags = "taginject 'tags=title=Kestu tone,artist=Kestu,album=Tests'";
  const std::string video =
      "videotestsrc num-buffers=338 ! video/x-raw,width=320,height=240,framerate=25/1 ! videoconvert ! video/x-raw,format=I420";
  const std::map<std::string, std::string> pipelines = {
      {"tone.flac", audio + " ! " + tags + " ! flacenc ! filesink"},
      {"tone.m4a", audio + " ! " + tags + " ! avenc_aac ! mp4mux ! filesink"},
      {"tone.opus", audio48 + " ! " + tags + " ! opusenc ! oggmux ! filesink"},
      {"tone.mka", audio + " ! " + tags + " ! vorbisenc ! matroskamux ! filesink"},
      {"clip.webm", video + " ! vp8enc ! webmmux name=m ! filesink " + audio48 + " ! opusenc ! m."},
      {"clip.m4v", video + " ! x264enc ! mp4mux name=m ! filesink " + audio + " ! avenc_aac ! m."},
  };
  const fs::path folder = fs::path(kestu::test::TestRoot()) / "made-media";
  const fs::path file = folder / name;
  if (!fs::exists(file)) {
    fs::create_directories(folder);
    const std::string pipeline = pipelines.at(name);
    // The file sink is the first one named in each pipeline.
    const size_t sink = pipeline.find("filesink") + 8;
    const std::string command = "gst-launch-1.0 -q " + pipeline.substr(0, sink) + " 'location=" + file.string() + ".part'" +
                                pipeline.substr(sink) + " && mv '" + file.string() + ".part' '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return file;
}

// One pixel of a 24-bit bottom-up bitmap file.
COLORREF BitmapPixel(const std::string& bytes, int x, int y) {
  const int width = *reinterpret_cast<const int32_t*>(&bytes[18]);
  const int height = *reinterpret_cast<const int32_t*>(&bytes[22]);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 54 + stride * (height - 1 - y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

class MoviePlayerTest : public FramesFixture {
 protected:
  void SetUp() override {
    FramesFixture::SetUp();
    kestu::PlatformConfigOverride("media", "audio", "null");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // This is a different variable from the frame class's s_pszOsClass, which the base SetUp sets;
    // playback picks its player by this one.
    g_osClass = u"Vista";
    g_maxVolume = 100;
    g_settings.SetVolume(50);
    g_settings.SetResume(1);
    g_settings.SetSkipStep(10);
    m_mediaFolder = fs::path(kestu::test::TestRoot()) / "home" / "media";
    fs::remove_all(m_mediaFolder);
    fs::create_directories(m_mediaFolder);
  }
  void TearDown() override {
    // Playback stops while the frames and the play list are still there to be called. The panel
    // and the caption are then destroyed ahead of the bar and the movie frame they were created
    // under. COM is closed last, after the movie frame with its player is gone.
    if (m_bar && m_bar->m_hWnd) m_bar->StopPlayback(TRUE);
    m_playList.reset();
    for (CEkFrameWnd* frame : {static_cast<CEkFrameWnd*>(m_mediaInfo.get()), static_cast<CEkFrameWnd*>(m_caption.get())})
      if (frame && frame->m_hWnd) DestroyWindow(frame->m_hWnd);
    FramesFixture::TearDown();
    m_mediaInfo.reset();
    m_caption.reset();
    CoUninitialize();
    g_osClass = u"Vista";
  }

  // The frames with the caption frame and the media info panel, and the recording play list.
  void OpenPlayer() {
    OpenFrames();
    m_caption = std::make_unique<CWFrameCaption>();
    m_mediaInfo = std::make_unique<CDlgMediaInfo>();
    ASSERT_TRUE(m_caption->CreateFrame(nullptr, m_movie->m_hWnd));
    ASSERT_TRUE(m_mediaInfo->CreateFrame(nullptr, m_bar->m_hWnd));
    m_caption->Place(RECT{0, 60, 800, 407}, 0, 0, HWND_NOTOPMOST);
    m_playList = std::make_unique<RecordingPlayList>();
    kestu::test::PumpUntilIdle();
  }

  // Copies a fixture into C:\media under a name; returns its Windows path.
  std::u16string Put(const char* fixture, const std::string& name) {
    return Put(fs::path(KESTU_TEST_DATA) / "media" / fixture, name);
  }
  std::u16string Put(const fs::path& file, const std::string& name) {
    fs::copy_file(file, m_mediaFolder / name, fs::copy_options::overwrite_existing);
    std::u16string path = u"C:\\media\\";
    for (char ch : name) path += static_cast<char16_t>(ch);
    return path;
  }

  // Opens the file through the bar and returns its result, 1 for opened and 0 for failed. The
  // start is in seconds and counts only when cont is 1. The pump handles the messages that opening
  // has posted before the caller looks at anything.
  int Play(const std::u16string& path, int start = 0, int cont = 0) {
    const int result = m_bar->PlayFile(path.c_str(), start, 0, cont);
    kestu::test::PumpUntilIdle();
    return result;
  }

  // Pumps on real time until the condition holds or ten seconds passed; the manual clock stays.
  template <class F>
  static bool WaitFor(F done) {
    // Only the sleeps are counted, 1000 of 10 ms each, so slow pumping can stretch the wait beyond
    // ten seconds. The condition is tested after each pump, since it may depend on messages just
    // handled.
    for (int waited = 0; waited < 10000; waited += 10) {
      kestu::test::PumpUntilIdle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::unique_ptr<CWFrameCaption> m_caption;
  std::unique_ptr<CDlgMediaInfo> m_mediaInfo;
  std::unique_ptr<RecordingPlayList> m_playList;
  fs::path m_mediaFolder;
};

TEST_F(MoviePlayerTest, SubtitlesAreFoundBesideTheFileByItsMatchedEnding) {
  OpenPlayer();
  struct Case {
    // The subtitle name replaces the whole matched ending. For song.AAC.NED that ending is
    // .AAC.NED, so song.smi is found and song.AAC.smi is not; a name added behind the full file
    // name, such as movie.mp4.smi, is not found either.
    const char* fixture;
    const char* media;
    const char* subtitles;
    bool found;
  } cases[] = {
      {"clip-640x480.mp4", "movie.mp4", "movie.smi", true},
      {"tone.mp3", "song.AAC.NED", "song.smi", true},
      {"tone.mp3", "song.AAC.NED", "song.AAC.smi", false},
      {"clip-640x480.mp4", "movie.mp4", "movie.mp4.smi", false},
  };
  for (const Case& c : cases) {
    // Without emptying the folder, movie.smi from the first case would still be there for the last
    // one, which expects no subtitles.
    fs::remove_all(m_mediaFolder);
    fs::create_directories(m_mediaFolder);
    const std::u16string path = Put(c.fixture, c.media);
    Put("clip-640x480.smi", c.subtitles);
    ASSERT_EQ(Play(path), 1) << c.media;
    EXPECT_EQ(m_movie->HasSubtitles(), c.found) << c.media << " / " << c.subtitles;
    m_bar->StopPlayback(FALSE);
    EXPECT_FALSE(m_movie->HasSubtitles());
  }
}

TEST_F(MoviePlayerTest, TheFamilyChoosesThePlayerAndWhereSubtitlesAppear) {
  OpenPlayer();
  const std::u16string path = Put("clip-640x480.mp4", "movie.mp4");
  Put("clip-640x480.smi", "movie.smi");
  struct Case {
    const WCHAR* family;
    bool vmr;
  } cases[] = {{u"XP", true}, {u"Vista", false}, {u"Win7", false}};
  for (const Case& c : cases) {
    // Changed with the frames already open: the player is chosen anew at each opening.
    g_osClass = c.family;
    ASSERT_EQ(Play(path), 1);
    CEkDShow2* player = m_movie->GetActivePlayer();
    // Both casts are checked so that a player of neither kind fails in every case.
    EXPECT_EQ(dynamic_cast<CEkDShowVMR*>(player) != nullptr, c.vmr);
    EXPECT_EQ(dynamic_cast<CEkDShowEVR*>(player) != nullptr, !c.vmr);
    // Past the first subtitle's start, the monitor shows it.
    ASSERT_TRUE(WaitFor([&] { return m_movie->GetPosition() > 5 * kSecond / 10; }));
    // The position above moves on real time, but the monitor that fetches the subtitle is driven
    // by the manual clock, so that has to run as well.
    kestu::test::RunFor(1000);
    EXPECT_NE(std::u16string(m_movie->GetSubtitleText()).find(u"안녕하세요"), std::u16string::npos);
    // The caption frame is cut to the letters it shows: nothing on XP, where the picture carries them.
    HRGN letters = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(m_caption->m_hWnd, letters);
    RECT box{};
    EXPECT_EQ(GetRgnBox(letters, &box) != NULLREGION, !c.vmr) << "the caption frame carries it except on XP";
    DeleteObject(letters);
    // Paused so that the picture stands still for the screenshot.
    m_movie->Pause();
    kestu::test::RunFor(300);
    const std::string family(c.family[0] == u'X' ? "xp" : c.family[0] == u'V' ? "vista" : "win7");
    EXPECT_TRUE(kestu::SaveScreenPng("screenshots/frames-subtitle-" + family + ".png"));
    m_bar->StopPlayback(FALSE);
  }
}

TEST_F(MoviePlayerTest, ResumingLandsOnAKeyFrameAndShowsWhere) {
  OpenPlayer();
  const std::u16string path = Put("clip-100s-gop4.mp4", "long.mp4");
  ASSERT_EQ(Play(path, 95, 1), 1);
  const int shown = m_movie->m_iPositionSeconds;
  // A resume at 95 may land up to three seconds early, on a key frame before the wanted place, but
  // never after it. The shown position has to be the place reached and not the one asked for.
  EXPECT_GE(shown, 92);
  EXPECT_LE(shown, 95);
  EXPECT_EQ(m_movie->m_iDurationSeconds, 100);
  // With continue 0 the same file starts at its beginning, and the setting stays on.
  ASSERT_EQ(Play(path, 95, 0), 1);
  EXPECT_EQ(m_movie->m_iPositionSeconds, 0);
  EXPECT_EQ(g_settings.GetResume(), 1);
}

TEST_F(MoviePlayerTest, SkipsStopAtTheStartAndAtTheEnd) {
  OpenPlayer();
  const std::u16string path = Put("clip-100s-gop4.mp4", "long.mp4");
  struct Case {
    int start;
    int key;
    int skip;
    // Skips are cut to the length of the clip: 3 - 10 becomes 0 and 95 + 10 becomes 100, while 40
    // moves freely to 30 or 50.
    int expected;
  } cases[] = {{3, VK_LEFT, 10, 0}, {40, VK_LEFT, 10, 30}, {40, VK_RIGHT, 10, 50}, {95, VK_RIGHT, 10, 100}};
  for (const Case& c : cases) {
    g_settings.SetSkipStep(c.skip);
    ASSERT_EQ(Play(path), 1);
    m_movie->SetPosition(static_cast<LONGLONG>(c.start) * kSecond);
    // The skip counts from the position the player reports, so the key must wait until the seek
    // has taken effect.
    ASSERT_TRUE(WaitFor([&] { return m_movie->GetPosition() / kSecond >= c.start; }));
    kestu::test::Key(c.key);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(m_movie->m_iPositionSeconds, c.expected) << c.start << " " << c.key;
  }
}

TEST_F(MoviePlayerTest, BeforeItsLengthIsKnownASkipGoesWhereAsked) {
  // ADTS tells its length only once its parser has read part of it; the skip must not take the unknown
  // length for a length of 0 (and stop there, at the start).
  OpenPlayer();
  g_settings.SetSkipStep(5);
  ASSERT_EQ(Play(Put(fs::path(KESTU_MEDIA_MATRIX) / "aac-adts.aac", "late.aac")), 1);
  ASSERT_EQ(m_movie->m_iDurationSeconds, 0);
  // Playing (the clock stands, so the movie player has not asked for the length again yet).
  ASSERT_TRUE(WaitFor([&] { return m_movie->GetPosition() > kSecond / 2; }));
  ASSERT_EQ(m_movie->m_iDurationSeconds, 0);
  const LONGLONG before = m_movie->GetPosition();
  kestu::test::Key(VK_RIGHT);
  kestu::test::PumpUntilIdle();
  const int expected = static_cast<int>(before / kSecond) + 5;
  EXPECT_EQ(m_movie->m_iPositionSeconds, expected);
  // Read once playback has gone on from there (just after the run the sink can still answer from before it).
  EXPECT_TRUE(WaitFor([&] { return m_movie->GetPosition() >= expected * kSecond; }));
  EXPECT_NEAR(static_cast<double>(m_movie->GetPosition()) / kSecond, expected, 0.5);
  m_bar->StopPlayback(FALSE);
}

TEST_F(MoviePlayerTest, VolumeStaysWithinItsLimits) {
  OpenPlayer();
  ASSERT_EQ(Play(Put("tone.mp3", "tone.mp3")), 1);
  struct Case {
    DWORD start;
    int key;  // 0: SetSoftVolume(start) alone
    // Arrow keys move the volume by one and stop at 0 and 100. The value is unsigned, so
    // 0xFFFFFFFF is a very large volume and is cut to 100, not to 0.
    DWORD expected;
  } cases[] = {{100, VK_UP, 100}, {0, VK_DOWN, 0}, {50, VK_UP, 51}, {50, VK_DOWN, 49}, {150, 0, 100}, {0xFFFFFFFF, 0, 100}};
  for (const Case& c : cases) {
    // The return value is the volume actually kept, after the cut to 100.
    EXPECT_EQ(m_movie->SetSoftVolume(c.start), std::min<DWORD>(c.start, 100));
    if (c.key) kestu::test::Key(c.key);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(g_settings.GetVolume(), c.expected) << c.start << " " << c.key;
  }
}

TEST_F(MoviePlayerTest, ACompletionWithinTheFirstSecondIsAFailure) {
  OpenPlayer();
  const std::u16string path = Put("clip-h264-aac.mp4", "short.mp4");
  struct Case {
    ULONGLONG clockMs;  // manual time passed before the file ends
    // The limit itself still counts as a failure: an end at 1000 ms is failed, one at 1001 ms is
    // normal.
    int failed;
  } cases[] = {{0, 1}, {1000, 1}, {1001, 0}};
  for (const Case& c : cases) {
    // The list grows over the rounds, so it is emptied before playing; otherwise the wait below
    // would end at once on the previous round's entry.
    m_playList->m_ends.clear();
    ASSERT_EQ(Play(path), 1);
    // Moving the clock as a block looks like a stall to the monitor; a nudge does not change the end.
    if (c.clockMs) kestu::test::RunFor(c.clockMs);
    // The short clip runs to its end on real time, while the age of the playback is measured on
    // the manual clock, which stands still during this wait.
    ASSERT_TRUE(WaitFor([&] { return !m_playList->m_ends.empty(); }));
    EXPECT_EQ(m_playList->m_ends.front(), c.failed) << c.clockMs;
  }
}

TEST_F(MoviePlayerTest, TheSplitterTrayIconIsSwitchedOffOnlyWhereItsKeyExists) {
  OpenPlayer();
  const std::u16string path = Put("clip-two-audio.mkv", "clip.mkv");
  for (bool keyExists : {false, true}) {
    // Removes the whole tree first, so the round without the key cannot find one left from
    // elsewhere.
    CEkRegistry::DeleteTree(HKEY_CURRENT_USER, u"Software\\Haali");
    if (keyExists) {
      CEkRegistry key;
      ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, u"Software\\Haali\\Matroska Splitter"));
      key.SetDword(u"ui.trayicon", 1);
    }
    ASSERT_EQ(Play(path), 1);
    CEkRegistry key;
    const int opened = key.Open(HKEY_CURRENT_USER, u"Software\\Haali\\Matroska Splitter");
    EXPECT_EQ(opened == 1, keyExists) << "the key is never created";
    // Starts at a value that is neither the 1 written above nor the expected 0, so a read that
    // leaves it untouched is noticed.
    DWORD value = 7;
    if (opened) {
      EXPECT_TRUE(key.QueryValue(u"ui.trayicon", &value, REG_DWORD, sizeof(value)));
      EXPECT_EQ(value, 0u);
    }
  }
}

TEST_F(MoviePlayerTest, HiddenClassesComeBackWhateverTheLoadDid) {
  OpenPlayer();
  const WCHAR* classes[] = {u"{F2E3D920-0F9B-4319-BE87-EB94CCEB6C09}", u"{9852A670-F845-491B-9BE6-EBD841B8A613}",
                            u"{93A22E7A-5091-45EF-BA61-6DA26156A5D0}"};
  for (const WCHAR* cls : classes) {
    CEkRegistry key;
    // Registers the three classes beforehand, so one that a load hides and does not bring back
    // shows up as unregistered below.
    ASSERT_TRUE(key.Create(HKEY_CLASSES_ROOT, (std::u16string(u"CLSID\\") + cls + u"\\InprocServer32").c_str()));
    key.SetValue(u"", u"C:\\decoder.ax", REG_SZ);
  }
  struct Case {
    const char* fixture;
    const char* name;
    // One load that succeeds and two that fail, on content that is no media and on an empty file,
    // since the classes must return on the failing paths too.
    int result;
  } cases[] = {{"clip-h264-aac.mp4", "ok.mp4", 1}, {"not-media.avi", "bad.avi", 0}, {"empty.mp4", "empty.mp4", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Play(Put(c.fixture, c.name)), c.result) << c.name;
    for (const WCHAR* cls : classes) EXPECT_TRUE(IsComClassRegistered(ParseGuidText(cls))) << c.name;
    EXPECT_EQ(m_movie->IsMediaOpen(), c.result == 1);
  }
  // The registry outlives the frames, so the made-up classes are removed for the tests that
  // follow.
  for (const WCHAR* cls : classes) CEkRegistry::DeleteTree(HKEY_CLASSES_ROOT, (std::u16string(u"CLSID\\") + cls).c_str());
}

TEST_F(MoviePlayerTest, PlayFileAndStopPlaybackSetTheBarAndTheFrames) {
  OpenPlayer();
  const std::u16string path = Put("clip-640x480.mp4", "movie.mp4");
  // OpenFrames left the movie frame shown, so it is the failed opening that hides it.
  EXPECT_EQ(Play(u"C:\\media\\missing.mp4"), 0);
  EXPECT_FALSE(m_movie->IsShown());
  ASSERT_EQ(Play(path), 1);
  EXPECT_EQ(std::u16string(m_bar->GetCurrentPath()), path);
  EXPECT_TRUE(m_bar->m_pPause->m_bShow);
  EXPECT_FALSE(m_bar->m_pPlay->m_bShow);
  EXPECT_TRUE(m_movie->IsShown());
  EXPECT_TRUE(m_bar->IsSeekRowShown());
  kestu::test::Key(VK_SPACE);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(m_movie->IsPaused(), 1);
  EXPECT_TRUE(m_bar->m_pPlay->m_bShow);
  // The result is 1 when there was something to toggle; after StopPlayback the same call gives 0.
  EXPECT_EQ(m_bar->TogglePlayPause(), 1);
  EXPECT_EQ(m_movie->IsRunning(), 1);

  // TRUE leaves the movie frame on screen, yet the file is closed all the same: the path is empty,
  // the seek row goes and the play button returns.
  m_bar->StopPlayback(TRUE);
  EXPECT_TRUE(m_movie->IsShown()) << "keep video";
  EXPECT_EQ(std::u16string(m_bar->GetCurrentPath()), u"");
  EXPECT_TRUE(m_bar->m_pPlay->m_bShow);
  EXPECT_FALSE(m_bar->IsSeekRowShown());
  EXPECT_EQ(m_bar->TogglePlayPause(), 0);
}

TEST_F(MoviePlayerTest, TheSeekRowIsInSightWhileMediaIsOpenAndATapSeeks) {
  OpenPlayer();
  EXPECT_EQ(kestu::test::ScreenPixel(400, kBarRect.top + 8), 0u);
  ASSERT_EQ(Play(Put("clip-100s-gop4.mp4", "long.mp4")), 1);
  kestu::test::RunFor(300);
  EXPECT_NE(kestu::test::ScreenPixel(400, kBarRect.top + 8), 0u) << "the seek row shows";
  // Thumb 8 wide on a bar from 70 to 730: taps from its centre's first place (74) to its last (726).
  struct Case {
    int x;
    int seconds;
  } cases[] = {{60, 0}, {74, 0}, {400, 50}, {726, 100}, {790, 100}};
  for (const Case& c : cases) EXPECT_EQ(m_bar->SeekTarget(c.x, 100), c.seconds) << c.x;
  EXPECT_EQ(m_bar->SeekTarget(400, 0), 0);
  TapBar(POINT{400, 8});
  EXPECT_EQ(m_movie->m_iPositionSeconds, 50);
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/frames-seek-row-playing.png"));
  EXPECT_EQ(m_bar->m_pSeekThumb->m_rcLocal.left, (660 - 8) / 2);
  // The whole width of the row takes taps: the time boxes at its ends seek to the start and the end.
  TapBar(POINT{30, 8});
  EXPECT_EQ(m_movie->m_iPositionSeconds, 0);
  TapBar(POINT{728, 8});
  EXPECT_EQ(m_movie->m_iPositionSeconds, 100);
  TapBar(POINT{400, 8});
  TapBar(POINT{765, 8});
  EXPECT_EQ(m_movie->m_iPositionSeconds, 100);
  m_bar->StopPlayback(FALSE);
  kestu::test::RunFor(300);
  EXPECT_EQ(kestu::test::ScreenPixel(400, kBarRect.top + 8), 0u) << "out of sight again";
}

TEST_F(MoviePlayerTest, ALengthThatComesOnlyOncePlayingReachesTheSeekRowAndItsSeeks) {
  // ADTS has no index: its parser tells the length once it has read some of the stream.
  OpenPlayer();
  ASSERT_EQ(Play(Put(fs::path(KESTU_MEDIA_MATRIX) / "aac-adts.aac", "late.aac")), 1);
  for (int i = 0; i < 200 && m_movie->m_iDurationSeconds == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kestu::test::RunFor(250);
  }
  EXPECT_EQ(m_movie->m_iDurationSeconds, 14);
  // Seekable all along: a tap in the row's middle goes to the middle, and that is where the file stops.
  TapBar(POINT{400, 8});
  EXPECT_EQ(m_movie->m_iPositionSeconds, 7);
  EXPECT_NEAR(static_cast<double>(m_movie->GetPosition()) / kSecond, 7.0, 0.5);
  m_bar->StopPlayback(FALSE);
}

TEST_F(MoviePlayerTest, SeeksAndAudioStreamSwitchesRaiseNoGStreamerAssertion) {
  OpenPlayer();
  auto streams = std::make_unique<CEkFilterTable>();  // the media info panel's stream records
  ASSERT_EQ(Play(Put("clip-two-audio.mkv", "two.mkv")), 1);
  ASSERT_EQ(m_mediaInfo->m_iCountAudio, 2);
  const unsigned before = kestu::GstAssertionCount();
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kestu::test::RunFor(250);
    TapBar(POINT{250 + 100 * round, 8});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kestu::test::RunFor(250);
    // The media info panel's next audio stream: the file opens again at the position with the other track.
    PostMessage(m_movie->m_hWnd, kMsgNextAudioStream, 1, 0);
    kestu::test::PumpUntilIdle();
    ASSERT_TRUE(m_movie->IsMediaOpen());
    EXPECT_EQ(m_movie->GetAudioStream(), (round + 1) % 2);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  kestu::test::RunFor(250);
  EXPECT_EQ(kestu::GstAssertionCount(), before);
  m_bar->StopPlayback(FALSE);
}

TEST_F(MoviePlayerTest, TheFloatingIconIsARoundedButtonThatPassesThePlaybackKeysOn) {
  OpenPlayer();
  CDlgDualIcon icon;
  ASSERT_TRUE(icon.CreateFrame(nullptr, m_bar->m_hWnd));
  icon.Place(RECT{700, 300, 742, 342}, 1, 0, HWND_NOTOPMOST);
  kestu::test::RunFor(5);
  // The middle of the 42 by 42 icon, taken as its own colour to compare the corners with.
  const COLORREF inside = kestu::test::ScreenPixel(721, 321);
  // The cut corners show what lies behind: the stand-in main window's black.
  for (POINT corner : {POINT{700, 300}, POINT{741, 341}}) EXPECT_NE(kestu::test::ScreenPixel(corner.x, corner.y), inside);
  EXPECT_NE(inside, 0u);

  ASSERT_EQ(Play(Put("clip-100s-gop4.mp4", "long.mp4")), 1);
  m_movie->SetPosition(40 * kSecond);
  ASSERT_TRUE(WaitFor([&] { return m_movie->GetPosition() / kSecond >= 40; }));
  // With the focus on the icon the keys reach it first, so any effect on the movie shows that the
  // icon passed them on.
  SetFocus(icon.m_hWnd);
  kestu::test::Key(VK_LEFT);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(m_movie->m_iPositionSeconds, 30) << "Left goes on to the movie frame";
  kestu::test::Key(VK_SPACE);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(m_movie->IsPaused(), 1) << "and so does Space, with its key-up";
  // The icon is a local created under the bar, so its window has to go before the object does and
  // before TearDown destroys the bar.
  DestroyWindow(icon.m_hWnd);
}

std::string StepText(const CPlaybackMonitor::Step& step) {
  if (step.kind == CPlaybackMonitor::Step::kFail) return "fail";
  if (step.kind == CPlaybackMonitor::Step::kComplete) return "done";
  if (step.kind == CPlaybackMonitor::Step::kNudge) return std::string("+").append(std::to_string(step.iSeconds));
  return "-";
}

TEST(PlaybackMonitor, StallsAreNudgedForFiveSecondsThenFail) {
  // Positions (tenths of a second) the player reports at each monitor second, from a start at 0; a length
  // of 0 is one not known (yet).
  struct Case {
    const char* name;
    int duration;
    std::vector<int> positions;
    std::vector<std::string> steps;  // "-", "+<s>" nudged to second s, "fail", "done" (completed)
  } cases[] = {
      {"moving", 10, {10, 20, 30}, {"-", "-", "-"}},
      {"stall in the first half goes on", 10, {20, 20, 30, 30}, {"-", "+3", "+4", "-"}},
      {"stall in the second half goes back", 10, {70, 70}, {"-", "+6"}},
      {"no position before the start", 1, {5, 5}, {"-", "+0"}},
      {"at the end nothing is a stall", 10, {100, 100}, {"-", "-"}},
      {"standing at the known end completes", 10, {100, 100, 100, 100, 100, 100}, {"-", "-", "-", "-", "-", "done"}},
      {"unknown length, standing still", 0, {0, 0, 0, 0, 0}, {"-", "-", "-", "-", "fail"}},
      {"unknown length, standing after moving", 0, {10, 20, 20, 20, 20, 20, 20}, {"-", "-", "-", "-", "-", "-", "fail"}},
      {"unknown length, moving past five seconds", 0, {10, 20, 30, 40, 50, 60, 70, 80}, {"-", "-", "-", "-", "-", "-", "-", "-"}},
      {"unknown length, moving slowly", 0, {10, 10, 10, 10, 20, 20, 20, 20, 30}, {"-", "-", "-", "-", "-", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    CPlaybackMonitor monitor;
    monitor.Start(0, 0);
    DWORD now = 0;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      for (int tick = 0; tick < 3; ++tick) EXPECT_FALSE(monitor.Due());
      EXPECT_TRUE(monitor.Due());
      now += 1000;
      const LONGLONG position = c.positions[i] * kSecond / 10;
      EXPECT_EQ(StepText(monitor.Check(position, now, static_cast<int>(position / kSecond), c.duration)), c.steps[i])
          << c.name << " at " << i;
    }
  }
  // A picture that stands wherever it is put: each nudge lands and nothing moves from there. The nudges
  // go forward in the first half, back in the second, and the fifth second gives up.
  CPlaybackMonitor monitor;
  monitor.Start(2 * kSecond, 0);
  LONGLONG position = 2 * kSecond;
  std::vector<std::string> got;
  for (DWORD now = 1000; now <= 5000; now += 1000) {
    for (int tick = 0; tick < 4; ++tick) monitor.Due();
    const CPlaybackMonitor::Step step = monitor.Check(position, now, static_cast<int>(position / kSecond), 10);
    if (step.kind == CPlaybackMonitor::Step::kNudge) position = step.llPosition;
    got.push_back(StepText(step));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"+3", "+4", "+5", "+4", "fail"}));
}

// Plays the open file to its end as fast as it decodes, the manual clock kept in step with real time so the
// player's one-second rules see the pipeline; the ends handed over (1 failed, 0 normal).
std::vector<int> PlayToTheEnd(CWFrameControlBar& bar, RecordingPlayList& list) {
  Sleep(1001);
  for (int waited = 0; list.m_ends.empty() && bar.IsMediaOpen() && waited < 30000; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kestu::test::RunFor(10);
    kestu::test::PumpUntilIdle();
  }
  return list.m_ends;
}

std::u16string FilterNames(CEkDShow2& player) {
  std::u16string names;
  IEnumFilters* filters = nullptr;
  if (FAILED(player.GetGraphBuilder()->EnumFilters(&filters)) || !filters) return names;
  IBaseFilter* filter = nullptr;
  while (filters->Next(1, &filter, nullptr) == S_OK && filter) {
    FILTER_INFO info{};
    if (SUCCEEDED(filter->QueryFilterInfo(&info))) names += std::u16string(info.achName) + u";";
    if (info.pGraph) info.pGraph->Release();
    filter->Release();
  }
  filters->Release();
  return names;
}

// The later types play to their end through the source their family's rows use.
TEST_F(MoviePlayerTest, LaterTypesPlayToTheirEndThroughTheirFamilysSource) {
  kestu::PlatformConfigOverride("media", "sync", "off");
  OpenPlayer();
  struct Case {
    const char* file;
    const char* name;
    const char16_t* source;  // the source filter the graph must hold
  } cases[] = {
      {"tone.flac", "tone.flac", u"File Source (ASync.)"},     {"tone.flac", "tone.FLAC.ned", u"File Source (ASync.)"},
      {"tone.opus", "tone.opus", u"File Source (ASync.)"},     {"tone.m4a", "tone.m4a", u"MP4 Source"},
      {"tone.m4a", "tone.m4a.ms", u"File Source (ASync.)"},    {"tone.mka", "tone.mka", u"Haali Simple Media Splitter"},
      {"clip.webm", "clip.webm", u"Haali Simple Media Splitter"}, {"clip.m4v", "clip.m4v", u"MP4 Source"},
      {"clip.m4v", "clip.m4v.NED", u"File Source (ASync.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_playList->m_ends.clear();
    ASSERT_EQ(Play(Put(MadeMedia(c.file), c.name)), 1);
    EXPECT_NE(FilterNames(*m_movie->GetActivePlayer()).find(std::u16string(c.source) + u";"), std::u16string::npos)
        << kestu::WideToUtf8(FilterNames(*m_movie->GetActivePlayer()));
    EXPECT_EQ(PlayToTheEnd(*m_bar, *m_playList), std::vector<int>{0});
    m_bar->StopPlayback(FALSE);
  }
  kestu::PlatformConfigOverride("media", "sync", "");
}

// A file without a picture plays over the music picture with its name; a clip does not, and neither does
// the frame once the file is closed.
TEST_F(MoviePlayerTest, AudioOnlyFilesShowTheMusicPictureWithTheirName) {
  const fs::path program = fs::path(kestu::test::TestRoot()) / "home" / "program";
  fs::create_directories(program / "res");
  fs::copy_file(fs::path(KESTU_SOURCE_DIR) / "res" / "bg_music.bmp", program / "res" / "bg_music.bmp",
                fs::copy_options::overwrite_existing);
  std::ifstream in(program / "res" / "bg_music.bmp", std::ios::binary);
  const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\program");
  kestu::PlatformConfigOverride("media", "sync", "off");
  OpenPlayer();

  ASSERT_EQ(Play(Put(MadeMedia("tone.flac"), "Evening song.flac")), 1);
  kestu::test::RunFor(300);
  EXPECT_TRUE(m_movie->ShowsMusicPicture());
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/frames-music-picture.png"));
  // The 347 rows of the normal view show the picture's rows from 119: the disc, the level bars, and the
  // name below them clear of the seek row.
  constexpr int kFirstRow = 119;
  int same = 0, black = 0, samples = 0;
  for (int y = 0; y < 290; y += 7) {
    for (int x = 3; x < 800; x += 13) {
      const COLORREF shown = kestu::test::ScreenPixel(x, kMovieRect.top + y);
      same += shown == BitmapPixel(picture, x, y + kFirstRow);
      black += shown == 0;
      ++samples;
    }
  }
  EXPECT_EQ(same, samples);
  EXPECT_EQ(black, 0);
  int white = 0;
  for (int y = 295; y < 327; ++y)
    for (int x = 24; x < 776; ++x) white += kestu::test::ScreenPixel(x, kMovieRect.top + y) == RGB(255, 255, 255);
  EXPECT_GT(white, 100) << "the name is drawn";
  EXPECT_EQ(PlayToTheEnd(*m_bar, *m_playList), std::vector<int>{0});
  EXPECT_TRUE(m_movie->ShowsMusicPicture()) << "until the file is closed";

  m_bar->StopPlayback(FALSE);
  kestu::test::RunFor(300);
  EXPECT_FALSE(m_movie->ShowsMusicPicture());
  EXPECT_NE(kestu::test::ScreenPixel(400, kMovieRect.top + 240 - kFirstRow),
            BitmapPixel(picture, 400, 240)) << "no picture once closed";

  m_playList->m_ends.clear();
  ASSERT_EQ(Play(Put(MadeMedia("clip.m4v"), "clip.m4v")), 1);
  EXPECT_FALSE(m_movie->ShowsMusicPicture());
  m_bar->StopPlayback(FALSE);
  kestu::PlatformConfigOverride("media", "sync", "");
  g_appFolder[0] = 0;
}

}  // namespace
