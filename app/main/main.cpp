// kestu Cam: the camera and media program of the handheld PCs.
#include "app/startup/AppObjects.h"
#include "app/startup/EntryPoint.h"

int main() {
  // The process-wide objects exist before the entry point runs and are destroyed in reverse order after it.
  AppObjects objects;
  // The layer's handle of the program module is null.
  return kestuCamMain(objects, nullptr);
}
