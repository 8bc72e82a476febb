// kestu_probe FILE: loads a SAMI file (.smi) or probes a media file once and prints one line.
// kestu_probe --write-sami FOLDER: writes the 10,000-entry bench SAMI files (UTF-16 and cp949) there.
// Exists so that a whole process run can be set beside ffprobe's (bench/mediainfo/compare-ffprobe).
#include "bench/mediainfo/SamiBenchFile.h"
#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "mediainfo/MediaProbe.h"
#include "platform/base/CodePage.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "playback/CEkSmi2.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int WriteSami(const std::string& folder) {
  std::u16string wide = kestu::AnsiToWide(bench::SamiMarkup(10000), CP_UTF8);
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : wide) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  std::ofstream(folder + "/bench-utf16.smi", std::ios::binary) << utf16;
  std::ofstream(folder + "/bench-cp949.smi", std::ios::binary) << kestu::WideToAnsi(wide, 949);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-sami") == 0) return WriteSami(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestu_probe FILE\n");
    return 2;
  }
  // The file's folder serves as drive C:.
  std::filesystem::path file = std::filesystem::absolute(argv[1]);
  kestu::PlatformConfigOverride("paths", "home", file.parent_path().string());
  kestu::PlatformConfigOverride("drives", "mounts", "false");
  std::u16string path = u"C:\\" + kestu::Utf8ToWide(file.filename().string());
  if (file.extension() == ".smi") {
    CEkSmi2 smi;
    if (!smi.Load(path.c_str())) return 1;
    std::printf("%d entries, %d classes\n", smi.GetEntryCount(), smi.GetClassCount());
    return 0;
  }
  CEkVideoInfo2 video;
  CEkAudioInfo2 audio;
  if (!ProbeMediaFile(&video, path.c_str(), &audio)) return 1;
  std::printf("%s %s %dx%d %.02f fps, %s %d ch %.0f Hz\n", kestu::WideToUtf8(video.m_szContainer).c_str(),
              kestu::WideToUtf8(video.m_szCodec).c_str(), video.m_iWidth, video.m_iHeight, video.m_dFrameRate,
              kestu::WideToUtf8(audio.m_szCodec).c_str(), audio.m_iChannels, audio.m_dSamplingRate);
  return 0;
}
