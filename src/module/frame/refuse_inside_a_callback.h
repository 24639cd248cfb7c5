#pragma once

/// Whether `call` is to be refused because the host made it from inside one of the module's calls
/// into it (a request, the release of its reply, a log line, or a fork, which runs the host's fork
/// handlers), on whichever thread. Such a call would wait for the very thread that it runs on, or
/// change or delete what the module's call in progress is using; refused, it changes nothing, and
/// the refusal is logged as an error.
/// Any thread may ask.
bool refuseInsideACallback(const char* call) noexcept;
