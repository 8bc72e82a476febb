#include "foundation/FoundationGlobals.h"

CEkCriticalSection g_uiLock;
// Built before the entry point, when the layer's own tables may not exist yet: it asks the system nothing
// until start-up selects the row.
CEkLanguage g_language{CEkLanguage::kUnselected};
WCHAR g_appFolder[MAX_PATH] = {};
