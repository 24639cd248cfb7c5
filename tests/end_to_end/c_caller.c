/* Compiled as C, which the public header has to be. */
#include "notification_module.h"

const char* sendFromC(const char* (*process)(const MessageStruct*, ReleaseFunction*),
                      const char* name, const char* payload, ReleaseFunction* outRelease) {
  const MessageStruct message = {1, "Applet", "", "", "", "", "", "", name, payload};
  return process(&message, outRelease);
}
