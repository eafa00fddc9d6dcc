#pragma once

// Confines what a fuzz target writes, for targets whose inputs name files (scripts that save,
// create and delete them). The working folder becomes a fresh temporary folder, so relative names
// land there; and where the kernel offers Landlock, the process and everything it starts may write
// only beneath the temporary root, /dev, and the folders libFuzzer itself writes to (the output
// corpus, the first folder named on the command line, and the folder of -artifact_prefix), so no
// input reaches the sources, whatever path it builds. Reading stays allowed everywhere.
//
// Call confine() first thing in LLVMFuzzerInitialize, before any thread starts: Landlock binds the
// calling thread and the threads and processes it starts later, and a thread outside the sandbox
// could not be stopped by the leak checker from inside it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fuzzsandbox {

// libFuzzer's options that name a path; the rest take numbers or words.
inline bool isPathOption(const QString& Name)
{
    static const QStringList names = {QStringLiteral("artifact_prefix"), QStringLiteral("exact_artifact_path"),
                                      QStringLiteral("dict"), QStringLiteral("features_dir"),
                                      QStringLiteral("stop_file"), QStringLiteral("merge_control_file"),
                                      QStringLiteral("data_flow_trace")};
    return names.contains(Name);
}

// The folder libFuzzer writes into for a path option (Path made absolute); empty for those it only
// reads.
inline QString writtenFolder(const QString& Name, const QString& Path)
{
    if (Name == QLatin1String("features_dir"))
        return Path;
    if (Name == QLatin1String("artifact_prefix") || Name == QLatin1String("exact_artifact_path") ||
        Name == QLatin1String("merge_control_file"))
        return QFileInfo(Path).absolutePath();
    return QString();
}

// The command line with every path in it made absolute, so that it still names the same files once
// the working folder has moved (libFuzzer reads its options after LLVMFuzzerInitialize, and the
// replay main its files). The program's own path stays as it is: libFuzzer refuses a changed one.
// Gives the folders libFuzzer writes to: the first corpus folder (new inputs go there) and those of
// its output options (the findings); seed folders after the first are only read.
inline QStringList makePathsAbsolute(int* Argc, char*** Argv)
{
    static std::vector<QByteArray> texts; // the new command line, alive as long as the process
    static std::vector<char*> pointers;
    QStringList outputs;
    bool corpusSeen = false;
    for (int i = 0; i < *Argc; ++i) {
        QString arg = QString::fromLocal8Bit((*Argv)[i]);
        if (i > 0 && arg.startsWith(u'-')) {
            const qsizetype eq = arg.indexOf(u'=');
            const QString name = arg.mid(1, eq - 1);
            if (eq > 0 && isPathOption(name)) {
                // A prefix keeps its last part as it is: "fuzz/findings/x-" names files "x-...",
                // "fuzz/findings/" files in that folder.
                const QFileInfo info(arg.mid(eq + 1));
                QString absolute = info.absoluteDir().filePath(info.fileName());
                if (info.fileName().isEmpty())
                    absolute += u'/';
                arg = u'-' + name + u'=' + absolute;
                if (const QString folder = writtenFolder(name, absolute); !folder.isEmpty())
                    outputs << folder;
            }
        } else if (i > 0) {
            const QFileInfo info(arg);
            arg = info.absoluteFilePath();
            if (info.isDir() && !corpusSeen) {
                corpusSeen = true;
                outputs << arg;
            }
        }
        texts.push_back(QFile::encodeName(arg));
    }
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    *Argv = pointers.data();
    return outputs;
}

// Every write right the running kernel's Landlock knows: creating, changing, renaming and removing.
// Zero when Landlock is missing.
inline uint64_t writeRights()
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return 0;
    uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                      LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                      LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                      LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        rights |= uint64_t(1) << 13; // REFER: moving files between folders
    if (abi >= 3)
        rights |= uint64_t(1) << 14; // TRUNCATE
    return rights;
}

// Allows every write right beneath Folders and forbids them elsewhere, for this thread and what it
// starts. False when the kernel has no Landlock or refuses.
inline bool restrictWrites(const QStringList& Folders)
{
    const uint64_t rights = writeRights();
    if (rights == 0)
        return false;
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = rights;
    const int rulesetFd = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rulesetFd < 0)
        return false;
    bool ok = true;
    for (const QString& folder : Folders) {
        const int fd = open(QFile::encodeName(folder).constData(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            continue; // a folder that does not exist needs no rule
        landlock_path_beneath_attr beneath{};
        beneath.allowed_access = rights;
        beneath.parent_fd = fd;
        ok = ok && syscall(SYS_landlock_add_rule, rulesetFd, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
        close(fd);
    }
    ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, rulesetFd, 0) == 0;
    close(rulesetFd);
    return ok;
}

// Whether libFuzzer will start the program again by its argv[0] (jobs, merges, minimizing).
inline bool startsItselfAgain(int Argc, char** Argv)
{
    static const QStringList flags = {QStringLiteral("-fork="), QStringLiteral("-jobs="), QStringLiteral("-workers="),
                                      QStringLiteral("-merge="), QStringLiteral("-set_cover_merge="),
                                      QStringLiteral("-minimize_crash="), QStringLiteral("-cleanse_crash=")};
    for (int i = 1; i < Argc; ++i) {
        const QString arg = QString::fromLocal8Bit(Argv[i]);
        for (const QString& flag : flags)
            if (arg.startsWith(flag) && arg != flag + u'0')
                return true;
    }
    return false;
}

// Makes the command line's paths absolute, moves into a temporary folder that lives as long as the
// process and, where the kernel allows, forbids writing outside the folders named above.
//
// A program started by a relative path that libFuzzer will start again keeps its working folder,
// since libFuzzer uses that path: relative file names are then refused by Landlock, and without
// Landlock the target will not run (tools/fuzz.sh starts targets by their absolute paths).
inline void confine(int* Argc, char*** Argv)
{
    QStringList writable = {QDir::tempPath(), QStringLiteral("/dev")};
    writable << makePathsAbsolute(Argc, Argv);
    const QString program = *Argc > 0 ? QString::fromLocal8Bit((*Argv)[0]) : QString();
    const bool keepFolder =
        program.contains(u'/') && QFileInfo(program).isRelative() && startsItselfAgain(*Argc, *Argv);
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pgn-fuzz-XXXXXX"));
    if (!keepFolder && (!folder.isValid() || !QDir::setCurrent(folder.path()))) {
        std::fprintf(stderr, "fuzz sandbox: no temporary folder to work in\n");
        std::abort();
    }
    if (restrictWrites(writable))
        return;
    if (keepFolder) {
        std::fprintf(stderr, "fuzz sandbox: no Landlock here; start the target by its absolute path\n");
        std::abort();
    }
    std::fprintf(stderr, "fuzz sandbox: no Landlock here; only relative file names are kept in %s\n",
                 qPrintable(folder.path()));
}

} // namespace fuzzsandbox
