#pragma once
// TEngineComponent: the common base of the two engine components. It owns the
// four events through which a library reports progress, asks questions and
// announces renames, and the four bridges the library actually calls: each
// bridge receives the component back as its user pointer (stored next to the
// bridge's address in the control block), so no global lookup is needed.
#include "engine/EngineContract.h"
#include "engine/LPStr.h"
#include "framework/Component.h"

#include <cstdint>
#include <functional>
#include <type_traits>

// (szItem, Percent, DoCancel): DoCancel starts false; set it to ask the library to stop.
using TStatusCallback = std::function<void(const char *szItem, int32_t Percent, bool &DoCancel)>;
// (MsgID, mbType, p1, p2, lpsz1, lpsz2, RtnResult): RtnResult starts 0.
using TMessageCallback = std::function<void(uint16_t MsgID, uint16_t mbType, int32_t p1, int32_t p2,
                                            const char *lpsz1, const char *lpsz2, int32_t &RtnResult)>;
// dzr: the library's rename record (kavo::engine::DZRename), valid during the call.
using PDZRename = void *;
using TRenameCallback = std::function<void(PDZRename dzr)>;

class TEngineComponent : public TComponent {
public:
    explicit TEngineComponent(TComponent *AOwner = nullptr);

    const TStatusCallback &OnMajorCallback() const { return FOnMajorCallback; }
    void SetOnMajorCallback(TStatusCallback e) { FOnMajorCallback = std::move(e); }
    const TStatusCallback &OnMinorCallback() const { return FOnMinorCallback; }
    void SetOnMinorCallback(TStatusCallback e) { FOnMinorCallback = std::move(e); }
    const TMessageCallback &OnMessageCallback() const { return FOnMessageCallback; }
    void SetOnMessageCallback(TMessageCallback e) { FOnMessageCallback = std::move(e); }
    const TRenameCallback &OnRenameCallback() const { return FOnRenameCallback; }
    void SetOnRenameCallback(TRenameCallback e) { FOnRenameCallback = std::move(e); }

    // The bridges, in the libraries' calling convention; user is the component.
    static int32_t MajorCallbackBridge(const char *szItem, int32_t Percent, void *user);
    static int32_t MinorCallbackBridge(const char *szItem, int32_t Percent, void *user);
    static int32_t MessageCallbackBridge(uint32_t MsgID, uint32_t mbType, int32_t p1, int32_t p2, const char *lpsz1,
                                         const char *lpsz2, void *user);
    static int32_t RenameCallbackBridge(void *dzr, void *user);

protected:
    // Both control blocks carry the four bridges, each with this component
    // as its user pointer.
    template <class Block>
    void SetBridges(Block &b)
    {
        b.majorCallback = reinterpret_cast<void *>(&MajorCallbackBridge);
        b.majorUserData = this;
        b.minorCallback = reinterpret_cast<void *>(&MinorCallbackBridge);
        b.minorUserData = this;
        b.messageCallback = reinterpret_cast<void *>(&MessageCallbackBridge);
        b.messageUserData = this;
        b.renameCallback = reinterpret_cast<void *>(&RenameCallbackBridge);
        b.renameUserData = this;
    }

    // Shared by the lpsz... setters: direct assignment is refused with a notice.
    static void RefuseDirectAssignment();

    TStatusCallback FOnMajorCallback;
    TStatusCallback FOnMinorCallback;
    TMessageCallback FOnMessageCallback;
    TRenameCallback FOnRenameCallback;
};

// The text shown when a string property is assigned directly.
inline constexpr const char kDirectAssignText[] = "Cannot Directly assign a value to type LPSTR.  Use SetText";

// Each bridge must fit the library's callback types exactly.
static_assert(std::is_same_v<decltype(&TEngineComponent::MajorCallbackBridge), kavo::engine::StatusCallbackFn>);
static_assert(std::is_same_v<decltype(&TEngineComponent::MessageCallbackBridge), kavo::engine::MessageCallbackFn>);
static_assert(std::is_same_v<decltype(&TEngineComponent::RenameCallbackBridge), kavo::engine::RenameCallbackFn>);
