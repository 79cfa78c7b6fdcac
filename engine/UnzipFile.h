#pragma once
// TUnzipFile: the component through which the program lists, inspects, tests
// and extracts the members of a ZIP archive. Every Execute rebuilds the
// control block from the properties and calls kvunzip in libkvunzip32.so.
//
// Loading: the constructor loads libkvunzip32.so (program folder first, then
// the system's library path) and looks up kvunzip. On failure it shows the
// warning "Could not load libkvunzip32.so!" or "Could not load kvunzip
// function!" through the engine notice hook (EngineNotices.h) and the
// component exists without an entry: LibraryReady() is false and Execute
// returns false with ErrorCode kNoLibrary. The program ends with exit code 1
// in that case; that is the program's decision (it checks LibraryReady()
// after creating its unzip component).
#include "engine/EngineComponent.h"
#include "engine/EngineContract.h"
#include "engine/EngineLibrary.h"
#include "engine/LPStr.h"

#include <cstdint>
#include <memory>

using kavo::engine::TUnzipFlag;
using kavo::engine::TUnzipFlags;
using kavo::engine::TUnzipItemInfo;
using kavo::engine::TUnzipSubOption;
using kavo::engine::TUnzipSubOptions;

class TUnzipFile : public TEngineComponent {
public:
    // Action codes.
    static constexpr int uaCount = kavo::engine::uaCount;
    static constexpr int uaNextItem = kavo::engine::uaNextItem;
    static constexpr int uaReturnString = kavo::engine::uaReturnString;
    static constexpr int uaItemByIndex = kavo::engine::uaItemByIndex;
    static constexpr int uaExtract = kavo::engine::uaExtract;
    static constexpr int uaForget = kavo::engine::uaForget;
    // ErrorCode when the library or its entry is missing (the entry is never called).
    static constexpr int32_t kNoLibrary = -1;

    explicit TUnzipFile(TComponent *AOwner = nullptr);
    ~TUnzipFile() override;

    // Runs one library action; codes outside 1..9 return false at once.
    bool Execute(int Code);

    bool LibraryReady() const { return m_entry != nullptr; }

    int32_t ErrorCode = 0;
    int32_t ReturnCount = 0;

    // Published properties.
    TLPStr &lpszZipFile() { return *m_zipFile; }
    TLPStr &lpszFileSpec() { return *m_fileSpec; }
    TLPStr &lpszDestination() { return *m_destination; }
    TLPStr &lpszDecryptCode() { return *m_decryptCode; }
    TLPStr &lpszExtProgTitle() { return *m_extProgTitle; }
    TLPStr &lpszReturnString() { return *m_returnString; }
    // Assigning a holder directly changes nothing and shows a notice; use SetText.
    void SetlpszZipFile(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszFileSpec(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszDestination(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszDecryptCode(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszExtProgTitle(const TLPStr &) { RefuseDirectAssignment(); }
    void SetlpszReturnString(const TLPStr &) { RefuseDirectAssignment(); }

    int32_t IndexofItem = 0;
    TUnzipFlags Options;
    TUnzipSubOptions wUnzipSubOptions;

    // The member record, valid after uaNextItem and uaItemByIndex (and after
    // uaExtract by index).
    TUnzipItemInfo *ItemInfo() const { return m_itemInfo.get(); }
    // The block of the last call (tests look at it).
    const kavo::engine::UnzipBlock &Block() const { return m_block; }

private:
    TEngineLibrary m_library;
    kavo::engine::KvUnzipFn m_entry = nullptr;
    std::unique_ptr<TLPStr> m_zipFile, m_fileSpec, m_destination, m_decryptCode, m_extProgTitle, m_returnString;
    int32_t m_reserved[3] = {0, 0, 0};
    kavo::engine::UnzipBlock m_block{};
    std::unique_ptr<TUnzipItemInfo> m_itemInfo;
};
