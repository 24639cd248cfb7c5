/* The boundary between the notification module and the application that hosts it.
 *
 * The host loads the library, calls `initialize`, hands over its messages with `processMessage`,
 * and calls `finalize` before it unloads the library. It makes these calls one at a time, with one
 * exception: from inside a request of the module, on the thread of that request, it may sign out
 * ("SignedOut" or "SigningOut"), even while a call on its own thread is in progress. A sign-out
 * that overlaps "SignInComplete" leaves the user signed out. From inside a callback (a request,
 * the release of its reply, a log line, or a fork handler as the module starts a product) it may
 * not sign in or call `initialize` or `finalize`: on any thread, these change nothing, log an error
 * and fail at once, "SignInComplete" with "Failure" and the two functions with
 * `kRefusedInsideACallback`. The module calls back from the host's thread and from threads of its
 * own, several at once.
 *
 * Every text is UTF-8 and ends in NUL. No function here throws. */
#pragma once

#include <assert.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define NOTIFICATION_MODULE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The newest layout of `MessageStruct`, which is the one that the module writes. */
enum { kMessageStructVersion = 3 };

/* What `initialize` and `finalize` return when the host calls them from inside one of its
 * callbacks, on any thread. They have done nothing. */
enum { kRefusedInsideACallback = -1 };

/* A message, in either direction. The record and its texts belong to the sender and are valid
 * during the call only. A record of an older version may end after that version's last field. */
typedef struct MessageStruct {
  int32_t structVersion;

  /* Version 1. None of these texts may be null. */
  const char* targetType; /* "Core", "Container", "Applet", "ProcessExe" or "CmdCtr" */
  const char* targetID;
  const char* targetVersion;
  const char* targetInstanceID;
  const char* sourceID;
  const char* sourceVersion;
  const char* sourceInstanceID;
  const char* message; /* the name, which chooses the handler */
  const char* xmlData; /* the payload: XML, a bare word or empty */
  bool isAsync;        /* the sender does not wait for a reply */
  bool enableLog;      /* the message may be logged */
  bool mainThread;     /* the receiver is to handle it on its main thread */

  /* Version 2 */
  const char* requestID; /* may be null */
  bool isMsgExternal;

  /* Version 3 */
  bool isInterProcessMsg;
  bool isInterCoreMsg;
} MessageStruct;

/* Comes with a reply that was allocated. The receiver copies the text, calls this once with it and
 * ignores the result. A reply that comes with a null function must not be released. */
typedef bool (*ReleaseFunction)(const void* text);

/* Takes a request of the module. Returns the reply, or null for none, and stores in `outRelease`
 * the function that releases it. */
typedef const char* (*HostSendFunction)(const MessageStruct* message, ReleaseFunction* outRelease);

/* Takes a log line, as printf does. The levels are 10 trace, 20 debug, 30 info, 40 warning,
 * 50 error and 60 fatal. */
typedef void (*HostLogFunction)(int level, const char* module, const char* component,
                                const char* tagA, const char* tagB, const char* format, ...);

/* The host's callbacks. Any may be null. The others must stay valid until the host's last call of
 * the module returns: a message that arrives after `finalize` is still logged. */
typedef struct InitializationStructure {
  uint64_t reserved; /* not read */
  HostSendFunction hostSendMessage;
  HostLogFunction hostLogMessage;
  void (*hostFunction3)(void); /* never called */
  void (*hostFunction4)(void); /* never called */
} InitializationStructure;

/* Starts the module. `initXml` gives its identity in the elements appletID, appletVersion,
 * appletInstanceID, appletDIR and isHighDPI of an element CommandLineArguments. A module that is
 * running already only takes the new callbacks. With a null argument nothing happens. Returns 0,
 * or `kRefusedInsideACallback`. */
NOTIFICATION_MODULE_EXPORT int initialize(const char* initXml, InitializationStructure* host);

/* Handles one message and returns the reply, which is never null: "Success" or "Failure" from a
 * handler, "" for a name that has none, "InvalidArguments" when a required pointer is null.
 * `outRelease` receives the function that releases the reply, or null. No message waits for the
 * network: a sign-out breaks off the download in hand. */
NOTIFICATION_MODULE_EXPORT const char* processMessage(const MessageStruct* message,
                                                      ReleaseFunction* outRelease);

/* Stops the module and waits for its threads, which break off the download in hand rather than wait
 * for the network. Afterwards the host may unload the library or call `initialize` again. `xml` is
 * only logged, but when it is null nothing happens. Returns 0, or `kRefusedInsideACallback`. */
NOTIFICATION_MODULE_EXPORT int finalize(const char* xml);

#ifdef __cplusplus
}
#endif

/* Hosts are built apart from the module, so the layouts never change. C before C11 cannot check. */
#if defined(__cplusplus) || __STDC_VERSION__ >= 201112L
#define NOTIFICATION_MODULE_PIN(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field " has moved")

static_assert(sizeof(MessageStruct) == 104, "MessageStruct has changed its size");
NOTIFICATION_MODULE_PIN(MessageStruct, structVersion, 0);
NOTIFICATION_MODULE_PIN(MessageStruct, targetType, 8);
NOTIFICATION_MODULE_PIN(MessageStruct, targetID, 16);
NOTIFICATION_MODULE_PIN(MessageStruct, targetVersion, 24);
NOTIFICATION_MODULE_PIN(MessageStruct, targetInstanceID, 32);
NOTIFICATION_MODULE_PIN(MessageStruct, sourceID, 40);
NOTIFICATION_MODULE_PIN(MessageStruct, sourceVersion, 48);
NOTIFICATION_MODULE_PIN(MessageStruct, sourceInstanceID, 56);
NOTIFICATION_MODULE_PIN(MessageStruct, message, 64);
NOTIFICATION_MODULE_PIN(MessageStruct, xmlData, 72);
NOTIFICATION_MODULE_PIN(MessageStruct, isAsync, 80);
NOTIFICATION_MODULE_PIN(MessageStruct, enableLog, 81);
NOTIFICATION_MODULE_PIN(MessageStruct, mainThread, 82);
NOTIFICATION_MODULE_PIN(MessageStruct, requestID, 88);
NOTIFICATION_MODULE_PIN(MessageStruct, isMsgExternal, 96);
NOTIFICATION_MODULE_PIN(MessageStruct, isInterProcessMsg, 97);
NOTIFICATION_MODULE_PIN(MessageStruct, isInterCoreMsg, 98);

NOTIFICATION_MODULE_PIN(InitializationStructure, hostSendMessage, 8);
NOTIFICATION_MODULE_PIN(InitializationStructure, hostLogMessage, 16);
NOTIFICATION_MODULE_PIN(InitializationStructure, hostFunction3, 24);
NOTIFICATION_MODULE_PIN(InitializationStructure, hostFunction4, 32);

#undef NOTIFICATION_MODULE_PIN
#endif
