// TEmail through the real libkvmapi32.so: a message reaches a fake desktop
// portal on a private session bus with its attachment as a file descriptor,
// or a stand-in xdg-email with --attach; with neither there is no mail.
// GIO ahead of Qt: its headers use a name Qt takes for a keyword.
#include <gio/gio.h>

#include "support/Email.h"

#include "platform/core/PathUtil.h"
#include "support/RegFile.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>

using kavo::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Result codes SendMail is expected to return for a cancelled composer and for a missing
// attachment.
constexpr uint32_t kUserAbort = 1, kAttachmentNotFound = 11;

// The environment a test changes, put back afterwards.
class SavedVariable {
public:
    // Remembers whether the variable was set at all, so the destructor can unset it instead of
    // setting it to an empty value.
    explicit SavedVariable(const char *name) : m_name(name)
    {
        if (const char *value = std::getenv(name))
            m_value = value;
        else
            m_unset = true;
    }
    // As fixture members these run after TearDown, so PATH and the bus address stay changed until
    // FinalizeEmailUnit has run.
    ~SavedVariable()
    {
        if (m_unset)
            unsetenv(m_name);
        else
            setenv(m_name, m_value.c_str(), 1);
    }

private:
    const char *m_name;
    std::string m_value;
    bool m_unset = false;
};

// Splits a file into lines without their newlines: a missing or empty file gives no lines, and a
// final newline adds no empty line.
std::vector<std::string> Lines(const fs::path &file)
{
    std::vector<std::string> lines;
    std::string text = fs::exists(file) ? TempDir::read(file) : std::string();
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

class EmailTest : public testing::Test {
protected:
    // Pairs with the InitializeEmailUnit in Restart.
    void TearDown() override { FinalizeEmailUnit(); }

    // Mail is looked for when the library is loaded, as at program start.
    static void Restart()
    {
        // Finalising first drops whatever was found earlier, so the new initialisation sees this
        // test's PATH and bus.
        FinalizeEmailUnit();
        InitializeEmailUnit();
    }

    TempDir tmp;
    const fs::path bin = tmp / "bin";  // the whole PATH while a test runs
    const fs::path record = tmp / "record.txt";
    // The attachment, written when the fixture is constructed; the tests compare it byte for byte
    // with what the portal reads.
    const fs::path archive = tmp.write("made.zip", "PK\x05\x06 archive bytes");
    // Both variables are saved before SetUp overwrites them and are put back when the fixture is
    // destroyed.
    SavedVariable path{"PATH"}, bus{"DBUS_SESSION_BUS_ADDRESS"};

    void SetUp() override
    {
        fs::create_directories(bin);
        setenv("PATH", bin.c_str(), 1);
        // Replaces any inherited bus address, so a portal is found only through a PrivateBus that
        // the test starts.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }

    // Writes an executable xdg-email into bin that appends one line, its name and arguments joined
    // with |, to record and exits with the given status.
    void StandInXdgEmail(int status = 0)
    {
        const fs::path script = tmp.write("bin/xdg-email", "#!/bin/sh\nline=xdg-email\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
                                                           "printf '%s\\n' \"$line\" >> '" + record.string() + "'\n"
                                                           "exit " + std::to_string(status) + "\n");
        fs::permissions(script, fs::perms::owner_all);
    }
};

// A private session bus with the fake portal on it, for one test.
class PrivateBus {
public:
    // Starts dbus-daemon, reads the address it prints, points DBUS_SESSION_BUS_ADDRESS at it and
    // launches fake_mail_portal beside the test binary with the record path.
    explicit PrivateBus(const fs::path &record)
    {
        gchar *daemon[] = {const_cast<gchar *>("/usr/bin/dbus-daemon"), const_cast<gchar *>("--session"),
                           const_cast<gchar *>("--nofork"), const_cast<gchar *>("--print-address=1"), nullptr};
        gint out = -1;
        // If the daemon cannot be spawned, the object stays not ready and the destructor skips
        // both zero pids.
        if (!g_spawn_async_with_pipes(nullptr, daemon, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &m_daemon,
                                      nullptr, &out, nullptr, nullptr))
            return;
        std::string address;
        // Reads byte by byte up to the first newline or end of pipe, so the address excludes the
        // newline.
        for (char c; read(out, &c, 1) == 1 && c != '\n';)
            address += c;
        close(out);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        const std::string fake = kavo::platform::ProgramFolder() + "fake_mail_portal";
        gchar *portal[] = {const_cast<gchar *>(fake.c_str()), const_cast<gchar *>(record.c_str()), nullptr};
        // The portal inherits the bus address that was set just above, because no environment is
        // passed.
        g_spawn_async(nullptr, portal, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &m_portal, nullptr);
        // Ready only when an address was read, the portal started and the portal's name gained an
        // owner.
        m_ready = !address.empty() && m_portal > 0 && WaitForPortal(address);
    }
    ~PrivateBus()
    {
        // Portal first, then daemon; each is signalled and then reaped, since both were spawned
        // with DO_NOT_REAP_CHILD.
        for (GPid pid : {m_portal, m_daemon}) {
            if (pid <= 0)
                continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Ready() const { return m_ready; }

private:
    // Polls up to 500 times, 10 ms apart, until org.freedesktop.portal.Desktop has an owner; each
    // call may itself wait up to 1000 ms.
    static bool WaitForPortal(const std::string &address)
    {
        const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        GDBusConnection *bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
        if (!bus)
            return false;
        bool owned = false;
        for (int attempt = 0; attempt < 500 && !owned; ++attempt) {
            GVariant *reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.portal.Desktop"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
                1000, nullptr, nullptr);
            if (reply) {
                gboolean has = FALSE;
                g_variant_get(reply, "(b)", &has);
                g_variant_unref(reply);
                owned = has;
            }
            if (!owned)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        g_object_unref(bus);
        return owned;
    }

    // Zero means the process was never started.
    GPid m_daemon = 0, m_portal = 0;
    bool m_ready = false;
};

} // namespace

TEST_F(EmailTest, ThePortalReceivesTheAttachmentAsAFileDescriptor)
{
    // The bus must be up before Restart, because mail is looked for at initialisation.
    PrivateBus bus(record);
    ASSERT_TRUE(bus.Ready());
    Restart();
    ASSERT_TRUE(TEmail::MAPIavail()) << "a portal and no xdg-email";

    TEmail mail;
    mail.Attachment = {QString::fromStdString(archive.string())};
    mail.Recipient = {"[bob@example.org]", "Nobody In Particular"};
    mail.Subject = "The archive";
    EXPECT_EQ(mail.SendMail(), 0u);
    // The portal got the file as an O_PATH descriptor whose contents match the archive, the
    // address without its brackets, and the subject.
    EXPECT_EQ(Lines(record), (std::vector<std::string>{"attachment|O_PATH|PK\x05\x06 archive bytes",
                                                       "addresses|bob@example.org", "subject|The archive"}));
    // SendMail leaves Recipient as it was given.
    EXPECT_EQ(mail.Recipient, (QStringList{"[bob@example.org]", "Nobody In Particular"}));

    // The user closes the composer unsent: the mail program's own answer.
    fs::remove(record);
    mail.Recipient.clear();
    mail.Subject = "cancel";
    // With no recipient no addresses line is written, so only the attachment and subject lines
    // remain; the subject cancel makes the portal answer 1.
    EXPECT_EQ(mail.SendMail(), kUserAbort);
    EXPECT_EQ(Lines(record).size(), 2u);
}

TEST_F(EmailTest, WithoutAPortalXdgEmailReceivesAttachAndThePath)
{
    StandInXdgEmail();
    Restart();
    ASSERT_TRUE(TEmail::MAPIavail());

    TEmail mail;
    mail.Attachment = {QString::fromStdString(archive.string())};
    EXPECT_EQ(mail.SendMail(), 0u);
    mail.Recipient = {"carol@example.org"};
    mail.CC = {"[dave@example.org]"};
    // The second call puts --cc before --attach and the recipient last, with the CC brackets
    // removed.
    EXPECT_EQ(mail.SendMail(), 0u);
    EXPECT_EQ(mail.Recipient, QStringList{"carol@example.org"}) << "the resolved name";
    EXPECT_EQ(Lines(record), (std::vector<std::string>{
                                 "xdg-email|--attach|" + archive.string(),
                                 "xdg-email|--cc|dave@example.org|--attach|" + archive.string() + "|carol@example.org",
                             }));

    // A path longer than the 255 characters of the old interface goes whole:
    // cut, it would name another file.
    fs::remove(record);
    // Two 120-character folders push the path past 255 characters.
    const fs::path deep = tmp.write(std::string(120, 'a') + "/" + std::string(120, 'b') + "/made.zip", "PK");
    ASSERT_GT(deep.string().size(), 255u);
    mail.Recipient.clear();
    mail.CC.clear();
    mail.Attachment = {QString::fromStdString(deep.string())};
    EXPECT_EQ(mail.SendMail(), 0u);
    EXPECT_EQ(Lines(record), std::vector<std::string>{"xdg-email|--attach|" + deep.string()});

    // A missing attachment sends nothing; a failing mail command is a failure.
    fs::remove(record);
    mail.Attachment = {QString::fromStdString((tmp / "gone.zip").string())};
    // A missing attachment is reported before xdg-email runs, so the record stays empty.
    EXPECT_EQ(mail.SendMail(), kAttachmentNotFound);
    EXPECT_TRUE(Lines(record).empty());
    // Exit status 3 from xdg-email makes SendMail report a nonzero result.
    StandInXdgEmail(3);
    mail.Attachment = {QString::fromStdString(archive.string())};
    EXPECT_NE(mail.SendMail(), 0u);
}

TEST_F(EmailTest, LogonTakesTheDefaultProfileOnlyWhenOneIsStored)
{
    StandInXdgEmail();
    Restart();
    TEmail mail;
    mail.UseDefProfile = true;
    mail.Profile = "kept";
    // Profile is kept while no default profile is stored; after TRegFile writes DefaultProfile,
    // the next Logon takes it.
    EXPECT_EQ(mail.Logon(), 0u);
    EXPECT_EQ(mail.Profile, "kept") << "no profiles key";
    EXPECT_EQ(mail.Logoff(), 0u);

    TRegFile reg;
    reg.SetRootKey(hkCurrentUser);
    reg.SetKey("Software\\Microsoft\\Windows Messaging Subsystem\\Profiles");
    reg.WriteValue("DefaultProfile", QString("Home mail"));
    EXPECT_EQ(mail.Logon(), 0u);
    EXPECT_EQ(mail.Profile, "Home mail");
}

TEST_F(EmailTest, WithNeitherThereIsNoMail)
{
    // Neither a portal nor xdg-email is available: MAPIavail is false, and SendMail and Logon
    // throw EMAPIunavailable.
    Restart();
    EXPECT_FALSE(TEmail::MAPIavail());
    TEmail mail;
    mail.Attachment = {QString::fromStdString(archive.string())};
    EXPECT_THROW(mail.SendMail(), EMAPIunavailable);
    EXPECT_THROW(mail.Logon(), EMAPIunavailable);
}
