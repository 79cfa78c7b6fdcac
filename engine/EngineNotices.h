#pragma once
// How the engine components tell the user something.
//
// The engine layer has no GUI. Its few notices (a library that cannot be
// loaded, a refused direct assignment to a string property) go through one
// hook that the program sets at start-up to its message box; until then they
// are written to standard error.
#include <string>

enum class TEngineNoticeKind {
    Warning,     // an OK box with a warning icon
    Information, // an OK box with an information icon
};

using TEngineNoticeHook = void (*)(TEngineNoticeKind kind, const std::string &text);

// Sets the hook (null restores the default, standard error) and returns the previous one.
TEngineNoticeHook SetEngineNoticeHook(TEngineNoticeHook hook);

void ShowEngineNotice(TEngineNoticeKind kind, const std::string &text);
