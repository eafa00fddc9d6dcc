// main() of a fuzz target built without libFuzzer: runs the target once over every file named on the
// command line (folders are read file by file, in name order). The sanitizer test build links this, so
// the test command replays every target's seeds and past findings without a third build of the
// libraries under clang; tools/fuzz.sh still builds the real fuzzers for searching.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* Argc, char*** Argv);

namespace {

int replay(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(Path));
        return 1;
    }
    const QByteArray input = file.readAll();
    std::fprintf(stderr, "Running: %s\n", qPrintable(Path));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size()));
    return 0;
}

} // namespace

int main(int Argc, char** Argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&Argc, &Argv);
    int failed = 0;
    int count = 0;
    for (int i = 1; i < Argc; ++i) {
        const QString path = QString::fromLocal8Bit(Argv[i]);
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            const QStringList names = dir.entryList(QDir::Files, QDir::Name);
            for (const QString& name : names) {
                failed += replay(dir.filePath(name));
                ++count;
            }
        } else {
            failed += replay(path);
            ++count;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", count);
    return failed == 0 && count > 0 ? 0 : 1;
}
