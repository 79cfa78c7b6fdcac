#pragma once
// Loading an engine library at run time: first from the folder the program
// itself lives in, then through the system's library path.
#include <string>

class TEngineLibrary {
public:
    TEngineLibrary() = default;
    ~TEngineLibrary() { Free(); }
    TEngineLibrary(const TEngineLibrary &) = delete;
    TEngineLibrary &operator=(const TEngineLibrary &) = delete;

    // Loads fileName; false when neither place has it.
    bool Load(const std::string &fileName);
    // The address of an exported entry, or null.
    void *Entry(const char *name) const;
    void Free();
    bool Loaded() const { return m_handle != nullptr; }

    // The folder of the running program, with a trailing '/'; empty when unknown.
    static std::string ProgramFolder();
    // Replaces the folder searched first (tests); empty restores the program's folder.
    static void SetSearchFolder(const std::string &folder);

private:
    void *m_handle = nullptr;
};
