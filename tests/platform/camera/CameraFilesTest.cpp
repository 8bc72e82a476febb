// Clips and photographs as the camera controller writes them.
#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviHeader.h"
#include "platform/camera/AviWriter.h"
#include "platform/camera/PhotoFile.h"
#include "platform/sys/Drives.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace kestu {
namespace {

namespace fs = std::filesystem;

const int kXvid = cv::VideoWriter::fourcc('x', 'v', 'i', 'd');

// The writers are given Windows paths, and the tests look for the results under Home(), where
// drive C: leads. The clip folder is made beforehand because the writers do not create missing
// folders.
class CameraFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Home() + "/kestuCam"); }
  static std::string Home() { return test::TestRoot() + "/home"; }
  // A picture with something in it, different for every n.
  static cv::Mat Picture(cv::Size size, int n) {
    cv::Mat frame(size, CV_8UC3, cv::Scalar(40 + n * 10, 120, 200 - n * 5));
    // In a picture 320 wide the centre moves from x = 26 at n = 0 to 160 at n = 5. From n = 13 the
    // circle lies outside the frame, and only the background colour still tells the pictures
    // apart.
    cv::circle(frame, cv::Point(size.width * (n + 1) / 12, size.height / 2), size.height / 5, cv::Scalar(255, 255, 255),
               cv::FILLED);
    return frame;
  }
  // Counts by decoding to the end instead of believing the header, so a wrong frame count in the
  // file shows up. The result is -1 when the file does not open, which keeps that apart from a
  // clip of 0 frames; size receives that of the last frame.
  static int DecodedFrames(const std::string& path, cv::Size* size = nullptr) {
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened()) return -1;
    int n = 0;
    cv::Mat frame;
    while (capture.read(frame)) {
      if (size) *size = frame.size();
      ++n;
    }
    return n;
  }
};

TEST_F(CameraFilesTest, ClipDeclaresXvidAtTwelveFramesAndPlays) {
  // A clip in one segment, one that ends on a segment's edge, and one that ends inside the third segment.
  for (int frames : {1, 24, 25, 31}) {
    SCOPED_TRACE(frames);
    std::string path = Home() + "/kestuCam/[C] clip.avi";
    fs::remove(path);
    std::unique_ptr<AviWriter> writer = OpenAviWriter(u"C:\\kestuCam\\[C] clip.avi", kXvid, 12.0, {320, 240});
    ASSERT_TRUE(writer);
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(writer->write(Picture({320, 240}, i)));
    // The refusal must leave no trace: failure() stays kNone, and the header and the decoder still
    // count just the accepted frames.
    EXPECT_FALSE(writer->write(Picture({640, 480}, 0)));  // another size is refused, not written
    writer->release();
    EXPECT_FALSE(writer->write(Picture({320, 240}, 0)));
    EXPECT_EQ(writer->failure(), AviWriter::Failure::kNone);

    EXPECT_EQ(writer->path(), path);
    std::optional<AviVideoInfo> info = ReadAviVideoInfo(path);
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->handler, "XVID");
    EXPECT_STREQ(info->compression, "XVID");
    EXPECT_EQ(info->rate, 12 * info->scale);
    // One second is 1000000 microseconds; divided by 12 that is 83333.33, stored without the
    // fraction.
    EXPECT_EQ(info->microSecPerFrame, 83333u);
    EXPECT_EQ(info->totalFrames, static_cast<DWORD>(frames));
    EXPECT_EQ(info->length, static_cast<DWORD>(frames));
    EXPECT_EQ(info->width, 320u);
    EXPECT_EQ(info->height, 240u);
    cv::Size decoded;
    EXPECT_EQ(DecodedFrames(path, &decoded), frames);
    EXPECT_EQ(decoded, cv::Size(320, 240));
  }
}

TEST_F(CameraFilesTest, FourCCFixRewritesOnlyTheTwoCodes) {
  std::string path = Home() + "/kestuCam/fmp4.avi";
  {
    // The inner block matters: the destructor of the writer finishes the file before its bytes are
    // read as the reference.
    cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('F', 'M', 'P', '4'), 12.0, {160, 120});
    ASSERT_TRUE(writer.isOpened());
    for (int i = 0; i < 5; ++i) writer.write(Picture({160, 120}, i));
  }
  std::ifstream in(path, std::ios::binary);
  std::string before((std::istreambuf_iterator<char>(in)), {});
  in.close();
  ASSERT_STREQ(ReadAviVideoInfo(path)->handler, "FMP4");

  ASSERT_TRUE(FixAviFourCC(path, "XVID"));
  std::optional<AviVideoInfo> info = ReadAviVideoInfo(path);
  ASSERT_TRUE(info);
  EXPECT_STREQ(info->handler, "XVID");
  EXPECT_STREQ(info->compression, "XVID");
  std::ifstream again(path, std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(again)), {});
  // The loop below indexes both strings with one counter, so equal sizes are required first.
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  // Two codes of four bytes each, the stream handler and the compression, make 8 bytes at most.
  EXPECT_LE(changed, 8);
  EXPECT_EQ(DecodedFrames(path), 5);
}

TEST_F(CameraFilesTest, DamagedOrForeignFilesAreNotAviHeaders) {
  std::string good = Home() + "/kestuCam/good.avi";
  {
    std::unique_ptr<AviWriter> writer = OpenAviWriter(u"C:\\kestuCam\\good.avi", kXvid, 12.0, {160, 120});
    ASSERT_TRUE(writer);
    writer->write(Picture({160, 120}, 1));
  }
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string bad = Home() + "/kestuCam/bad.avi";
  auto writeBad = [&](const std::string& content) {
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << content;
  };
  std::string hugeList = bytes;
  // Bytes 16 to 19 hold the size of the first list, after RIFF, the file size, the form type and
  // LIST. The value is 0xFFFFFFF0: added to the payload's start at 20 in 32 bits it would wrap
  // round to 4 and seem to lie inside the file.
  std::memcpy(&hugeList[16], "\xF0\xFF\xFF\xFF", 4);  // hdrl list claiming 4 GB
  std::string nested = bytes.substr(0, 12) + "LIST" + std::string("\x40\x00\x00\x00", 4) + "hdrl";
  // Each list claims 52 bytes but brings only 12, so the next ones lie inside it. The first ends
  // exactly at the file's end, 32 + 52 = 84; the second would end at 44 + 52 = 96, past it.
  for (int i = 0; i < 5; ++i) nested += "LIST" + std::string("\x34\x00\x00\x00", 4) + "strl";
  const std::string cases[] = {"", "RIFF", bytes.substr(0, 100), "RIFF\x10\0\0\0WAVEfmt ", hugeList, nested};
  for (const std::string& content : cases) {
    writeBad(content);
    EXPECT_FALSE(ReadAviVideoInfo(bad)) << content.size();
    EXPECT_FALSE(FixAviFourCC(bad, "XVID"));
  }
  EXPECT_FALSE(ReadAviVideoInfo(Home() + "/kestuCam/missing.avi"));

  // Random damage to the headers: any answer will do, as long as the offsets it gives are inside the file.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = bytes.substr(0, 4096);
    // One to four bytes are overwritten, all within the first 240, where the headers are.
    for (int flips = 1 + round % 4; flips > 0; --flips) damaged[random() % 240] = static_cast<char>(random());
    writeBad(damaged);
    if (std::optional<AviVideoInfo> info = ReadAviVideoInfo(bad)) {
      EXPECT_LE(info->handlerOffset + 4, static_cast<long long>(damaged.size()));
      EXPECT_LE(info->compressionOffset + 4, static_cast<long long>(damaged.size()));
    }
  }
}

TEST_F(CameraFilesTest, PhotoIsAJpegOfTheFrame) {
  cv::Mat frame = Picture({1280, 1024}, 3);
  ASSERT_TRUE(WriteJpeg(u"C:\\kestuCam\\[C] 20100615_143005.jpg", frame));
  std::string path = Home() + "/kestuCam/[C] 20100615_143005.jpg";
  std::ifstream in(path, std::ios::binary);
  unsigned char magic[3] = {};
  in.read(reinterpret_cast<char*>(magic), 3);
  EXPECT_EQ(magic[0], 0xFF);
  EXPECT_EQ(magic[1], 0xD8);
  EXPECT_EQ(magic[2], 0xFF);
  cv::Mat back = cv::imread(path);
  ASSERT_EQ(back.size(), frame.size());
  // The norm sums all three channels while total() counts pixels, so 6.0 allows an average error
  // of 2 per channel value.
  EXPECT_LT(cv::norm(back, frame, cv::NORM_L1) / back.total(), 6.0);  // JPEG is lossy, not wrong

  // The second photograph within the same second replaces the first.
  ASSERT_TRUE(WriteJpeg(u"C:\\kestuCam\\[C] 20100615_143005.jpg", Picture({320, 240}, 5)));
  // The second picture has another size on purpose, since the size alone then tells which one is
  // on disk.
  EXPECT_EQ(cv::imread(path).size(), cv::Size(320, 240));
  size_t files = 0;
  // Only photographs are counted, because the clips of other tests may share this folder.
  for (const auto& entry : fs::directory_iterator(Home() + "/kestuCam")) files += entry.path().extension() == ".jpg";
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST_F(CameraFilesTest, UnwritablePlacesFailQuietly) {
  PlatformConfigOverride("drives", "Q", "/proc");  // a folder even root cannot create files in
  ResetDrives();
  cv::Mat frame = Picture({320, 240}, 0);
  // In turn: a missing folder, a folder that takes no files, a path without a drive, and a drive
  // that is not configured.
  const char16_t* places[] = {u"C:\\no such folder\\a.jpg", u"Q:\\a.jpg", u"relative.jpg", u"Z:\\x\\a.jpg"};
  for (const char16_t* place : places) {
    EXPECT_FALSE(WriteJpeg(place, frame));
    std::u16string clip(place);
    // The extension is swapped so that the clip writer meets the same four places as the
    // photograph.
    clip.replace(clip.size() - 3, 3, u"avi");
    EXPECT_EQ(OpenAviWriter(clip.c_str(), kXvid, 12.0, {320, 240}), nullptr);
  }
  EXPECT_FALSE(WriteJpeg(u"C:\\kestuCam\\empty.jpg", cv::Mat()));
  EXPECT_FALSE(WriteJpeg(nullptr, frame));
  // The folder itself is writable here, so this shows that a refused picture does not leave an
  // empty file behind.
  EXPECT_FALSE(fs::exists(Home() + "/kestuCam/empty.jpg"));
  PlatformConfigOverride("drives", "Q", "");
  ResetDrives();
}

}  // namespace
}  // namespace kestu
