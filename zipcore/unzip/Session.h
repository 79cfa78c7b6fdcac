#pragma once
// One kvunzip call: the block, its callbacks and the answers that steer the
// action (cancel, overwrite-all).
#include "engine/EngineContract.h"

#include <string>

namespace kavo::unzip {

using kavo::engine::UnzipBlock;

class Session {
public:
    explicit Session(UnzipBlock &block) : m_block(block) {}

    UnzipBlock &block() { return m_block; }
    bool quiet() const { return m_block.quietFlag != 0; }
    bool test() const { return m_block.testFlag != 0; }
    bool decrypt() const { return m_block.decryptFlag != 0; }
    const char *password() const { return decrypt() && m_block.lpszDecryptCode ? m_block.lpszDecryptCode : nullptr; }
    bool overwriteReadOnly() const { return m_block.subOptions & kavo::engine::kUsoOverwriteRo; }

    // Asks a question or gives a notice; 0 when no message callback is set.
    int32_t message(uint32_t id, uint32_t mbType, int32_t p1, int32_t p2, const char *text1, const char *text2);
    // A notice: suppressed by the quiet flag.
    void notice(uint32_t id, uint32_t mbType, int32_t p1, int32_t p2, const std::string &text1,
                const std::string &text2);
    void error(int32_t code, const std::string &text, const std::string &name);

    // Progress; true when the action must stop (the user cancelled).
    bool major(const std::string &item, int percent);
    bool minor(const std::string &item, int percent);

    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    bool overwriteAll = false;

private:
    UnzipBlock &m_block;
    bool m_cancelled = false;
};

// The English text of an error code.
const char *errorText(int32_t code);

} // namespace kavo::unzip
