#pragma once

/// Whether `call` is to be refused because it came on one of the module's own threads, from inside
/// one of its requests. Such a call would wait for the very thread that it runs on, or change what
/// that thread is using; refused, it changes nothing, and the refusal is logged as an error.
/// Any thread may ask.
bool refuseOnModuleThread(const char* call) noexcept;
