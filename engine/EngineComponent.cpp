/*
 * Turns the engine libraries' C callbacks into the component's events: each static bridge casts
 * its user pointer back to the component, runs the matching handler if one is set, and turns its
 * out-parameter into the integer the library expects.
 */
#include "engine/EngineComponent.h"

#include "engine/EngineNotices.h"

TEngineComponent::TEngineComponent(TComponent *AOwner) : TComponent(AOwner) {}

int32_t TEngineComponent::MajorCallbackBridge(const char *szItem, int32_t Percent, void *user)
{
    auto *self = static_cast<TEngineComponent *>(user);
    bool DoCancel = false;
    if (self && self->FOnMajorCallback)
        self->FOnMajorCallback(szItem, Percent, DoCancel);
    // A nonzero result asks the library to cancel; with no handler set, DoCancel stays false and
    // work goes on.
    return DoCancel ? 1 : 0;
}

int32_t TEngineComponent::MinorCallbackBridge(const char *szItem, int32_t Percent, void *user)
{
    auto *self = static_cast<TEngineComponent *>(user);
    bool DoCancel = false;
    if (self && self->FOnMinorCallback)
        self->FOnMinorCallback(szItem, Percent, DoCancel);
    return DoCancel ? 1 : 0;
}

int32_t TEngineComponent::MessageCallbackBridge(uint32_t MsgID, uint32_t mbType, int32_t p1, int32_t p2,
                                                const char *lpsz1, const char *lpsz2, void *user)
{
    auto *self = static_cast<TEngineComponent *>(user);
    int32_t RtnResult = 0;
    if (self && self->FOnMessageCallback)
        self->FOnMessageCallback(static_cast<uint16_t>(MsgID), static_cast<uint16_t>(mbType), p1, p2, lpsz1, lpsz2,
                                 RtnResult);
    return RtnResult;
}

int32_t TEngineComponent::RenameCallbackBridge(void *dzr, void *user)
{
    auto *self = static_cast<TEngineComponent *>(user);
    if (self && self->FOnRenameCallback)
        self->FOnRenameCallback(dzr);
    // The result is always 0; a handler acts only by editing the rename record.
    return 0;
}

void TEngineComponent::RefuseDirectAssignment()
{
    ShowEngineNotice(TEngineNoticeKind::Information, kDirectAssignText);
}
