#pragma once
// TZipFile: the component through which the program creates archives, adds
// and refreshes members and deletes members. Every Execute rebuilds the
// control block from the properties and calls kvzip in libkvzip32.so.
//
// Loading: the constructor loads libkvzip32.so (program folder first, then
// the system's library path) and looks up kvzip. On failure it shows the
// warning "Could not load libkvzip32.so!" or "Could not load kvzip function!"
// through the engine notice hook and construction goes on: the component
// exists without an entry, never calls it, and Execute returns false with
// ErrorCode kNoLibrary.
#include "engine/EngineComponent.h"
#include "engine/EngineContract.h"
#include "engine/EngineLibrary.h"
#include "engine/LPStr.h"

#include <cstdint>
#include <memory>
#include <string>

using kavo::engine::TMultiVolFlag;
using kavo::engine::TMultiVolFlags;
using kavo::engine::TZipFlag;
using kavo::engine::TZipFlags;
using kavo::engine::TZipFormat;
using kavo::engine::TZipFormats;
using kavo::engine::TZipSubOption;
using kavo::engine::TZipSubOptions;

class TZipFile : public TEngineComponent {
public:
    // Action codes.
    static constexpr int zaDelete = kavo::engine::zaDelete;
    static constexpr int zaUpdate = kavo::engine::zaUpdate;
    static constexpr int zaAdd = kavo::engine::zaAdd;
    // ErrorCode when the library or its entry is missing (the entry is never called).
    static constexpr int32_t kNoLibrary = -1;
    // Stored defaults: a property holding its default is not written to form data.
    static constexpr int32_t kDefaultCompFactor = 5;
    static constexpr TMultiVolFlags kDefaultMultiVolControl{};
    static constexpr int32_t kDefaultEncryptKind = kavo::engine::kEncryptTraditional;

    explicit TZipFile(TComponent *AOwner = nullptr);
    ~TZipFile() override;

    // Runs one library action; codes outside 1..9 return false at once.
    bool Execute(int Code);

    bool LibraryReady() const { return m_entry != nullptr; }

    int32_t ErrorCode = 0;

    // Published properties, in declaration order.
    int32_t CompFactor = kDefaultCompFactor;
    TZipFormats ZipFormats;
    // The encryption EncryptFlag in ZipFormats asks for: kEncryptTraditional
    // (what the flag has always meant) or kEncryptAes256. It is the block's
    // encryptFlag while EncryptFlag is set, and ignored otherwise.
    int32_t EncryptKind = kDefaultEncryptKind;
    TMultiVolFlags wMultiVolControl;
    TZipSubOptions wZipSubOptions;
    TLPStr &lpszZipFile() { return *m_zipFile; }
    TLPStr &lpszItemList() { return *m_itemList; }
    TZipFlags Options;
    TLPStr &lpszEncryptCode() { return *m_encryptCode; }
    TLPStr &lpszExtProgTitle() { return *m_extProgTitle; }
    TLPStr &lpszTempPath() { return *m_tempPath; }
    TLPStr &lpszComment() { return *m_comment; }
    TLPStr &lpszDate() { return *m_date; }
    TLPStr &lpszIncludeFollowing() { return *m_includeFollowing; }
    TLPStr &lpszExcludeFollowing() { return *m_excludeFollowing; }
    TLPStr &lpszStoreSuffixes() { return *m_storeSuffixes; }
    // Assigning a holder directly changes nothing and shows a notice; use SetText.
    void SetlpszZipFile(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszItemList(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszEncryptCode(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszExtProgTitle(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszTempPath(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszComment(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszDate(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszIncludeFollowing(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszExcludeFollowing(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszStoreSuffixes(const TLPStr &) { RefuseDirectAssignment(); }

    // Whether a published property is written to form data: those with a
    // stored default (CompFactor, wMultiVolControl, EncryptKind) only when they
    // differ from it.
    bool IsStoredProperty(const std::string &name) const;

    // The block of the last call (tests look at it).
    const kavo::engine::ZipBlock &Block() const { return m_block; }

private:
    TEngineLibrary m_library;
    kavo::engine::KvZipFn m_entry = nullptr;
    std::unique_ptr<TLPStr> m_zipFile, m_itemList, m_encryptCode, m_extProgTitle, m_tempPath, m_comment, m_date,
        m_includeFollowing, m_excludeFollowing, m_storeSuffixes;
    int32_t m_reserved[2] = {0, 0};
    kavo::engine::ZipBlock m_block{};
};
