/*
 * Implements TUnzipFile: the constructor loads the unzip library and resolves its entry, reporting
 * failure through the notice hook, and each Execute zeroes m_block and refills it from the
 * properties before one call. ReturnCount is input and output: it sizes the return-string buffer
 * and is taken back from the block after a successful call.
 */
#include "engine/UnzipFile.h"

#include "engine/EngineNotices.h"

#include <cstring>

using namespace kavo::engine;

TUnzipFile::TUnzipFile(TComponent *AOwner)
    : TEngineComponent(AOwner), m_zipFile(new TLPStr), m_fileSpec(new TLPStr), m_destination(new TLPStr),
      m_decryptCode(new TLPStr), m_extProgTitle(new TLPStr), m_returnString(new TLPStr),
      m_itemInfo(new TUnzipItemInfo)
{
    if (!m_library.Load(kUnzipLibraryName)) {
        ShowEngineNotice(TEngineNoticeKind::Warning, std::string("Could not load ") + kUnzipLibraryName + "!");
        return;
    }
    m_entry = reinterpret_cast<KvUnzipFn>(m_library.Entry(kUnzipEntryName));
    if (!m_entry)
        ShowEngineNotice(TEngineNoticeKind::Warning, std::string("Could not load ") + kUnzipEntryName + " function!");
}

TUnzipFile::~TUnzipFile()
{
    // The entry is cleared before the library is unloaded, so it is not left pointing into
    // unmapped code.
    m_entry = nullptr;
    m_library.Free();
}

bool TUnzipFile::Execute(int Code)
{
    // The range check comes first, so an out-of-range code leaves ErrorCode unchanged.
    if (Code < kFirstActionCode || Code > kLastActionCode)
        return false;
    if (!m_entry) {
        ErrorCode = kNoLibrary;
        return false;
    }
    if (Code == uaReturnString)
        m_returnString->SetSize(static_cast<uint16_t>(static_cast<uint16_t>(ReturnCount) + 1));

    auto flag = [this](TUnzipFlag f) { return Options.Contains(f) ? 1 : 0; };
    UnzipBlock &b = m_block;
    // Zeroing every call keeps values from the previous action out of fields this code does not
    // set.
    memset(&b, 0, sizeof b);
    b.structSize = kUnzipBlockSize;
    b.index = IndexofItem;
    b.lpItemInfo = m_itemInfo.get();
    memcpy(b.reserved2, m_reserved, sizeof m_reserved);
    SetBridges(b);
    b.freshenFlag = flag(TUnzipFlag::FreshenFlag);
    b.updateFlag = flag(TUnzipFlag::UpdateFlag);
    b.overWriteFlag = flag(TUnzipFlag::OverWriteFlag);
    b.quietFlag = flag(TUnzipFlag::QuietFlag);
    b.testFlag = flag(TUnzipFlag::TestFlag);
    b.noDirectoryNamesFlag = flag(TUnzipFlag::NoDirectoryNamesFlag);
    b.recurseFlag = flag(TUnzipFlag::RecurseFlag);
    b.noDirectoryItemsFlag = flag(TUnzipFlag::NoDirectoryItemsFlag);
    b.diagnosticFlag = flag(TUnzipFlag::bDiagnostic);
    b.lf2crlfFlag = flag(TUnzipFlag::bLF2CRLFFlag);
    b.decryptFlag = flag(TUnzipFlag::DecryptFlag);
    b.subOptions = subOptionWord(wUnzipSubOptions);
    b.lpszZipFile = m_zipFile->GetText();
    b.lpszFileSpec = m_fileSpec->GetText();
    b.lpszDestination = m_destination->GetText();
    b.lpszDecryptCode = m_decryptCode->GetText();
    b.lpszExtProgTitle = m_extProgTitle->GetText();
    // The library writes into the holder's buffer through this pointer, sized by the step above.
    b.lpszReturnString = const_cast<char *>(m_returnString->GetText());
    b.returnCount = ReturnCount;
    b.action = Code;

    ErrorCode = m_entry(&b);
    // On failure ReturnCount keeps the value passed in.
    if (ErrorCode != 0)
        return false;
    ReturnCount = b.returnCount;
    return true;
}
