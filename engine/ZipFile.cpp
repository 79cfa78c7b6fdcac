/*
 * Implements TZipFile: the constructor loads the zip library and resolves its entry, reporting
 * failure through the notice hook. Each Execute zeroes m_block, fills it from CompFactor, the
 * three flag sets, the option words and the ten text holders, and calls the entry once. Nothing is
 * read back from the block; the outcome is ErrorCode alone. IsStoredProperty decides which
 * published values form data keeps.
 */
#include "engine/ZipFile.h"

#include "engine/EngineNotices.h"

#include <cstring>

using namespace kavo::engine;

TZipFile::TZipFile(TComponent *AOwner)
    : TEngineComponent(AOwner), m_zipFile(new TLPStr), m_itemList(new TLPStr), m_encryptCode(new TLPStr),
      m_extProgTitle(new TLPStr), m_tempPath(new TLPStr), m_comment(new TLPStr), m_date(new TLPStr),
      m_includeFollowing(new TLPStr), m_excludeFollowing(new TLPStr), m_storeSuffixes(new TLPStr)
{
    // Without the library the component still exists; its actions then fail.
    if (!m_library.Load(kZipLibraryName)) {
        ShowEngineNotice(TEngineNoticeKind::Warning, std::string("Could not load ") + kZipLibraryName + "!");
        return;
    }
    m_entry = reinterpret_cast<KvZipFn>(m_library.Entry(kZipEntryName));
    if (!m_entry)
        ShowEngineNotice(TEngineNoticeKind::Warning, std::string("Could not load ") + kZipEntryName + " function!");
}

TZipFile::~TZipFile()
{
    // Cleared before unloading so the entry is not left pointing into a freed library.
    m_entry = nullptr;
    m_library.Free();
}

// Names other than the three below are always stored; CompFactor 5 is not stored, 9 is.
bool TZipFile::IsStoredProperty(const std::string &name) const
{
    if (name == "CompFactor")
        return CompFactor != kDefaultCompFactor;
    if (name == "wMultiVolControl")
        return !(wMultiVolControl == kDefaultMultiVolControl);
    if (name == "EncryptKind")
        return EncryptKind != kDefaultEncryptKind;
    return true;
}

bool TZipFile::Execute(int Code)
{
    // The range check comes first, so an out-of-range code leaves ErrorCode unchanged.
    if (Code < kFirstActionCode || Code > kLastActionCode)
        return false;
    if (!m_entry) {
        ErrorCode = kNoLibrary;
        return false;
    }

    auto flag = [this](TZipFlag f) { return Options.Contains(f) ? 1 : 0; };
    auto format = [this](TZipFormat f) { return ZipFormats.Contains(f) ? 1 : 0; };
    ZipBlock &b = m_block;
    // Zeroing every call keeps the previous action's values out of fields not set below.
    memset(&b, 0, sizeof b);
    b.structSize = kZipBlockSize;
    b.compFactor = CompFactor;
    // The reserved words are copied from m_reserved, which starts all zero.
    memcpy(b.reserved2, m_reserved, sizeof m_reserved);
    SetBridges(b);

    // Each option in Options becomes 1 when present and 0 otherwise.
    b.recurseFlag = flag(TZipFlag::RecurseFlag);
    b.pathForTempFlag = flag(TZipFlag::PathForTempFlag);
    b.fixFlag = flag(TZipFlag::FixFlag);
    b.fixHarderFlag = flag(TZipFlag::FixHarderFlag);
    b.includeVolumeFlag = flag(TZipFlag::IncludeVolumeFlag);
    b.deleteOriginalFlag = flag(TZipFlag::DeleteOriginalFlag);
    b.growExistingFlag = flag(TZipFlag::GrowExistingFlag);
    b.noDirectoryNamesFlag = flag(TZipFlag::NoDirectoryNamesFlag);
    b.addCommentFlag = flag(TZipFlag::AddCommentFlag);
    b.afterDateFlag = flag(TZipFlag::AfterDateFlag);
    b.oldAsLatestFlag = flag(TZipFlag::OldAsLatestFlag);
    b.includeOnlyFollowingFlag = flag(TZipFlag::IncludeOnlyFollowingFlag);
    b.excludeFollowingFlag = flag(TZipFlag::ExcludeFollowingFlag);
    b.noDirectoryEntriesFlag = flag(TZipFlag::NoDirectoryEntriesFlag);
    b.includeSysHiddenFlag = flag(TZipFlag::IncludeSysHiddenFlag);
    b.diagnosticFlag = flag(TZipFlag::bDiagnostic);

    // Format flags come from ZipFormats in the same 0-or-1 way, except encryptFlag.
    b.dosifyFlag = format(TZipFormat::DosifyFlag);
    // encryptFlag carries a kind, not 0 or 1: EncryptKind, e.g. kEncryptAes256, while EncryptFlag
    // is set, else kEncryptNone, so EncryptKind alone never turns encryption on.
    b.encryptFlag = ZipFormats.Contains(TZipFormat::EncryptFlag) ? EncryptKind : kEncryptNone;
    b.dontCompressTheseSuffixesFlag = format(TZipFormat::DontCompressTheseSuffixesFlag);
    b.convertLFtoCRLFFlag = format(TZipFormat::ConvertLFtoCRLFFlag);
    b.quietFlag = format(TZipFormat::QuietFlag);

    // The flag sets are packed into the words the block expects.
    b.multiVolControl = multiVolWord(wMultiVolControl);
    b.subOptions = subOptionWord(wZipSubOptions);

    // The block holds pointers into the holders, null for a null text, so the holders must not
    // change until the call returns.
    b.lpszZipFile = m_zipFile->GetText();
    b.lpszItemList = m_itemList->GetText();
    b.lpszEncryptCode = m_encryptCode->GetText();
    b.lpszExtProgTitle = m_extProgTitle->GetText();
    b.lpszTempPath = m_tempPath->GetText();
    b.lpszComment = m_comment->GetText();
    b.lpszDate = m_date->GetText();
    b.lpszIncludeFollowing = m_includeFollowing->GetText();
    b.lpszExcludeFollowing = m_excludeFollowing->GetText();
    b.lpszStoreSuffixes = m_storeSuffixes->GetText();
    b.action = Code;

    ErrorCode = m_entry(&b);
    return ErrorCode == 0;
}
