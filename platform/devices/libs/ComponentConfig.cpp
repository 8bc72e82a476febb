// Each device library carries its own copy of the layer's configuration code; the program already says what
// it makes of the platform.ini beside it, so the library's copy stays quiet about that.
#include "platform/base/PlatformConfig.h"

namespace {

[[maybe_unused]] const bool s_inComponent = (kestu::PlatformConfigInComponent(), true);

}  // namespace
