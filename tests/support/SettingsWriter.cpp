// A second copy of the program, as far as settings go: writes COUNT values
// named PREFIX0, PREFIX1, ... through TRegFile, as WriteSetting does, and the
// setting "Float" each time. Exit status 0 when every write succeeded.
//   kavo_settings_writer PREFIX COUNT
#include "support/RegFile.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PREFIX COUNT\n", argv[0]);
        return 2;
    }
    const QString prefix = QString::fromUtf8(argv[1]);
    const int count = std::atoi(argv[2]);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        try {
            TRegFile reg;
            reg.SetRootKey(hkCurrentUser);
            reg.SetKey(QStringLiteral("SOFTWARE\\Velmar\\Kavo32\\"));
            reg.WriteValue(prefix + QString::number(i), QString::number(i * 3));
            reg.WriteValue(QStringLiteral("Float"), prefix);
        } catch (const ERegFileError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
