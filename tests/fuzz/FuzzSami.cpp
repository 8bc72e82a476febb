// seeds: tests/data/sami/*.smi
#include "playback/CEkSmi2.h"
#include "tests/fuzz/FuzzInput.h"

// Loads each input as SAMI subtitles and asks every class turn for its texts, name and font.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::WriteInput(data, size, "smi");
  CEkSmi2 smi;
  if (!smi.Load(path.c_str())) return 0;
  WCHAR text[CEkSmi2::kTextCapacity];
  for (int turn = 0; turn < smi.GetClassCount(); ++turn) {
    // The times are out of order on purpose: 10 after the largest int makes the lookup go
    // backwards.
    for (int time : {-1, 0, 500, 1000, 5000, 60000, 0x7FFFFFFF, 10}) smi.GetText(time, text);
    smi.GetClassName();
    smi.GetClassFont();
    smi.CycleClass(turn % 2 ? -1 : 1);
  }
  return 0;
}
