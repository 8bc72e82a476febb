// Every kind of file in the format matrix (made at build time by tools/media-fixtures/matrix) plays through
// the real player to its end, knows its length, seeks where asked and resumes where it was left. Each file
// runs several times: a fault in the automatic connection of late pads showed only now and then.
#include "PlayerFixture.h"

#include "frames/CPlaybackMonitor.h"
#include "platform/base/Clock.h"
#include "playback/CEkDShowEVR.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr LONGLONG kSecond = 10'000'000;
constexpr LONGLONG kTolerance = kSecond / 2;
constexpr int kRunsPerFile = 5;
// Manual time after which a run that neither ended nor failed is a hang; every file is shorter.
constexpr ULONGLONG kHangMs = 60'000;

struct MatrixFile {
  std::string name;
  int seconds = 0;
  bool video = false;
};

std::vector<MatrixFile> ReadMatrix() {
  std::vector<MatrixFile> files;
  std::ifstream list(std::string(KESTU_MEDIA_MATRIX) + "/matrix.tsv");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    MatrixFile file;
    int video = 0;
    if (fields >> file.name >> file.seconds >> video) {
      file.video = video != 0;
      files.push_back(file);
    }
  }
  return files;
}

class FormatMatrix : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // Each file plays as fast as it decodes; the manual clock is moved along in step.
    kestu::PlatformConfigOverride("media", "sync", "off");
  }
  void TearDown() override {
    kestu::PlatformConfigOverride("media", "sync", "");
    PlayerFixture::TearDown();
  }

  static std::u16string Path(const MatrixFile& file) { return kestu::Utf8ToWide(std::string(KESTU_MEDIA_MATRIX) + "/" + file.name); }

  // Runs the player until its graph reports an end, watching it the way the movie frame does (the stall rule
  // once a second of manual time). The end's code, or 0 for a hang.
  static LONG PlayToEnd(CEkDShow2& player, bool* stalled) {
    CPlaybackMonitor monitor;
    monitor.Start(player.GetPosition(), GetTickCount());
    const size_t before = s_codes.size();
    player.Run();
    for (ULONGLONG waited = 0; waited < kHangMs; waited += 250) {
      for (int i = 0; i < 25 && s_codes.size() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        kestu::test::PumpUntilIdle();
      }
      if (s_codes.size() > before) return s_codes[before];
      kestu::test::RunFor(250);
      if (monitor.Due()) {
        const LONGLONG at = player.GetPosition();
        const int duration = static_cast<int>(player.GetDuration() / kSecond);
        const CPlaybackMonitor::Step step =
            monitor.Check(at, GetTickCount(), static_cast<int>(at / kSecond), duration);
        if (step.kind == CPlaybackMonitor::Step::kFail) *stalled = true;
      }
    }
    return 0;
  }
};

TEST_F(FormatMatrix, EveryFilePlaysToItsEndSeeksAndResumes) {
  const std::vector<MatrixFile> files = ReadMatrix();
  ASSERT_GE(files.size(), 20u) << "the format matrix is missing from " << KESTU_MEDIA_MATRIX;
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (const MatrixFile& file : files) {
    int clean = 0;
    for (int run = 0; run < kRunsPerFile; ++run) {
      const int failuresBefore = result->total_part_count();
      SCOPED_TRACE(file.name + " run " + std::to_string(run));
      const LONGLONG length = file.seconds * kSecond;
      LONGLONG saved = 0;
      {
        CEkDShowEVR player;
        s_pPlayer = &player;
        ASSERT_EQ(player.Initialize(m_hwnd), 1);
        ASSERT_EQ(player.LoadSource(nullptr, Path(file).c_str(), 0), 1) << kestu::WideToUtf8(Text(player));
        bool stalled = false;
        EXPECT_EQ(PlayToEnd(player, &stalled), EC_COMPLETE);
        EXPECT_FALSE(stalled);
        EXPECT_TRUE(player.IsSeekable());
        EXPECT_NEAR(player.GetDuration(), length, kTolerance);
        EXPECT_GE(player.GetPosition(), length - kTolerance) << "the end came before the file's end";
        // The picture reached the video renderer (its size is known from the frames that came).
        LONG width = 0, height = 0;
        IBasicVideo* video = nullptr;
        player.GetGraphBuilder()->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video));
        EXPECT_EQ(SUCCEEDED(video->GetVideoSize(&width, &height)) && width > 0, file.video);
        video->Release();

        // A seek in the middle of a key-frame interval lands where it was asked.
        player.Pause();
        EXPECT_TRUE(player.SetPosition(7 * kSecond));
        EXPECT_NEAR(player.GetPosition(), 7 * kSecond, kTolerance);
        // What the play list keeps for resuming: the position in whole seconds when playback stops.
        saved = player.GetPosition() / kSecond * kSecond;
        player.Stop();
        s_pPlayer = nullptr;
        player.Reset();
      }
      // Opening it again at the kept position, as a resumed entry opens, and playing on to the end.
      CEkDShowEVR player;
      s_pPlayer = &player;
      ASSERT_EQ(player.Initialize(m_hwnd), 1);
      ASSERT_EQ(player.LoadSource(nullptr, Path(file).c_str(), 0), 1);
      player.Run();
      player.Pause();
      EXPECT_TRUE(player.SetPosition(saved));
      EXPECT_NEAR(player.GetPosition(), saved, kTolerance);
      bool stalled = false;
      EXPECT_EQ(PlayToEnd(player, &stalled), EC_COMPLETE);
      EXPECT_FALSE(stalled);
      s_pPlayer = nullptr;
      player.Reset();
      if (result->total_part_count() == failuresBefore) ++clean;
    }
    std::printf("matrix: %-22s %d of %d runs clean\n", file.name.c_str(), clean, kRunsPerFile);
  }
}

// The movie frame opens MP3 files through the MP3 source, a splitter whose one output exists from the start
// and knows its type only once a tag in front has been read past: tagged or not, each plays to its end.
TEST_F(FormatMatrix, Mp3FilesPlayToTheirEndThroughTheMp3Source) {
  const CLSID kBassSource = {0xABE7B1D9, 0x4B3E, 0x4ACD, {0xA0, 0xD1, 0x92, 0x61, 0x1D, 0x3A, 0x44, 0x92}};
  int tried = 0;
  for (const MatrixFile& file : ReadMatrix()) {
    if (file.name.size() < 4 || file.name.compare(file.name.size() - 4, 4, ".mp3") != 0) continue;
    ++tried;
    for (int run = 0; run < kRunsPerFile; ++run) {
      SCOPED_TRACE(file.name + " run " + std::to_string(run));
      CEkDShowEVR player;
      s_pPlayer = &player;
      ASSERT_EQ(player.Initialize(m_hwnd), 1);
      IBaseFilter* source = player.AddFilterByClsid(kBassSource, u"DC-BASS Source");
      ASSERT_NE(source, nullptr);
      ASSERT_EQ(player.LoadSource(source, Path(file).c_str(), 0), 1) << kestu::WideToUtf8(Text(player));
      bool stalled = false;
      EXPECT_EQ(PlayToEnd(player, &stalled), EC_COMPLETE);
      EXPECT_FALSE(stalled);
      EXPECT_NEAR(player.GetDuration(), file.seconds * kSecond, kTolerance);
      EXPECT_GE(player.GetPosition(), file.seconds * kSecond - kTolerance) << "the end came before the file's end";
      source->Release();
      s_pPlayer = nullptr;
      player.Reset();
    }
  }
  EXPECT_GE(tried, 3) << "the matrix has tagged and untagged MP3 files";
}

}  // namespace
