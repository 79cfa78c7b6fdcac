/*
 * Sends every engine notice through one process-wide function pointer that starts as a
 * standard-error writer; SetEngineNoticeHook swaps it and ShowEngineNotice calls whichever is
 * current.
 */
#include "engine/EngineNotices.h"

#include <cstdio>

namespace {

void toStandardError(TEngineNoticeKind kind, const std::string &text)
{
    fprintf(stderr, "%s: %s\n", kind == TEngineNoticeKind::Warning ? "Warning" : "Information", text.c_str());
}

TEngineNoticeHook g_hook = toStandardError;

} // namespace

TEngineNoticeHook SetEngineNoticeHook(TEngineNoticeHook hook)
{
    TEngineNoticeHook previous = g_hook;
    // Null falls back to the default, so ShowEngineNotice never calls through a null pointer.
    g_hook = hook ? hook : toStandardError;
    return previous;
}

void ShowEngineNotice(TEngineNoticeKind kind, const std::string &text) { g_hook(kind, text); }
