#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/FileWrite.h"
#include "tests/support/FileSizeLimit.h"

namespace qlk::platform {
namespace {

// Every case runs twice: with the unnamed new files of this file system, and
// the way taken where a file system has none (a named temporary file).
class FileWriteTest : public ::testing::TestWithParam<bool> {
protected:
    FileWriteTest() { setUnnamedFilesUsed(GetParam()); }
    ~FileWriteTest() override { setUnnamedFilesUsed(true); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    void write(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// What stands at the name decides: a regular file is replaced, keeping its
// permissions; anything else stays as it is and is never written through.
TEST_P(FileWriteTest, OnlyARegularFileAtTheNameIsReplaced) {
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool written;
        QStringList after;
    };
    const Case cases[] = {
        {"nothing", [] {}, true, {"a.csv", "other.txt"}},
        {"a regular file",
         [this] { write("a.csv", "old and longer"); },
         true,
         {"a.csv", "other.txt"}},
        {"a link to another file",
         [this] { ASSERT_TRUE(QFile::link(path("other.txt"), path("a.csv"))); },
         false,
         {"a.csv", "other.txt"}},
        {"a dangling link",
         [this] { ASSERT_TRUE(QFile::link(path("not-yet.txt"), path("a.csv"))); },
         false,
         {"a.csv", "other.txt"}},
        {"a folder",
         [this] { ASSERT_TRUE(QDir().mkdir(path("a.csv"))); },
         false,
         {"a.csv", "other.txt"}},
        {"a FIFO",
         [this] { ASSERT_EQ(::mkfifo(QFile::encodeName(path("a.csv")).constData(), 0600), 0); },
         false,
         {"a.csv", "other.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        write("other.txt", "someone else's");
        c.plant();
        const Result<> written = writeFileAtomically(path("a.csv"), "new");
        EXPECT_EQ(written.succeeded(), c.written) << written.error().toStdString();
        EXPECT_EQ(read("other.txt"), "someone else's");
        EXPECT_EQ(entries(), c.after) << "no temporary file is left";
        if (c.written) {
            EXPECT_EQ(read("a.csv"), "new");
            EXPECT_TRUE(QFileInfo(path("a.csv")).isFile());
            EXPECT_FALSE(QFileInfo(path("a.csv")).isSymLink());
        } else {
            EXPECT_FALSE(written.error().isEmpty());
        }
    }
    QFile::remove(path("not-yet.txt"));
    EXPECT_FALSE(QFileInfo::exists(path("not-yet.txt"))) << "a dangling link made no file";
}

TEST_P(FileWriteTest, TheReplacedFilesPermissionsOrTheGivenOnesAreKept) {
    write("a.csv", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.csv")).constData(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(path("a.csv"), "new").succeeded());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("a.csv")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_TRUE(writeFileAtomically(path("own"), "x", 0600).succeeded());
    ASSERT_EQ(::stat(QFile::encodeName(path("own")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Until commit() the new file has no name in the folder, so a process killed
// half-way leaves nothing; given up, it leaves nothing either.
TEST_P(FileWriteTest, AnUnfinishedFileLeavesNothing) {
    write("a.csv", "old");
    {
        NewFile file(path("a.csv"));
        ASSERT_TRUE(file.open().succeeded());
        file.device().write(QByteArray(1 << 20, 'n'));
        const QStringList during = entries();
        EXPECT_TRUE(during == QStringList{"a.csv"} || during.size() == 2)
            << during.join(' ').toStdString();
    }
    EXPECT_EQ(entries(), QStringList{"a.csv"});
    EXPECT_EQ(read("a.csv"), "old");
}

// A full disk shows as the system's reason, whether the first write already
// fails or only a later one after a short write; the earlier file stays.
TEST_P(FileWriteTest, AFullDiskGivesTheSystemsReasonAndKeepsTheEarlierFile) {
    const QByteArray earlier = "earlier content\r\n";
    for (const qsizetype size : {qsizetype(150), qsizetype(4096), qsizetype(1 << 20)}) {
        SCOPED_TRACE(size);
        write("a.csv", earlier);
        Result<> written;
        {
            const test::FileSizeLimit fullDisk(100);
            ASSERT_TRUE(fullDisk.ok());
            NewFile file(path("a.csv"));
            ASSERT_TRUE(file.open().succeeded());
            // Row by row, as the data set is written.
            for (qsizetype done = 0; done < size; done += 50) {
                file.device().write(QByteArray(50, 'r'));
            }
            written = file.commit();
        }
        EXPECT_FALSE(written.succeeded());
        EXPECT_EQ(written.error(), "File too large");
        EXPECT_EQ(read("a.csv"), earlier);
        EXPECT_EQ(entries(), QStringList{"a.csv"});
    }
}

// Nothing at a name is replaced, a regular file neither: the first name
// that nothing holds is taken.
TEST_P(FileWriteTest, TheFirstFreeNameIsTaken) {
    write("other.txt", "someone else's");
    ASSERT_TRUE(QFile::link(path("other.txt"), path("n1")));
    ASSERT_TRUE(QDir().mkdir(path("n2")));
    write("n3", "an earlier pdf");
    NewFile file(path("n1"));
    ASSERT_TRUE(file.open().succeeded());
    file.device().write("pdf");
    ASSERT_TRUE(file.commitUnderFirstFree({"n1", "n2", "n3", "n4", "n5"}).succeeded());
    EXPECT_EQ(file.path(), path("n4"));
    EXPECT_EQ(read("n4"), "pdf");
    EXPECT_EQ(read("n3"), "an earlier pdf");
    EXPECT_EQ(read("other.txt"), "someone else's");

    NewFile none(path("n1"));
    ASSERT_TRUE(none.open().succeeded());
    none.device().write("pdf");
    EXPECT_FALSE(none.commitUnderFirstFree({"n1", "n2", "n3", "n4"}).succeeded());
    EXPECT_EQ(entries(), (QStringList{"n1", "n2", "n3", "n4", "other.txt"}));
}

// Writers that name their files at the same moment under the same names
// (programs printing into one PDF folder) each take a name of their own,
// whole: a name is claimed by creating it, never checked and then written.
TEST_P(FileWriteTest, WritersCommittingAtOnceEachTakeANameOfTheirOwn) {
    constexpr int kWriters = 8;
    const QStringList names{"p.pdf",   "p_2.pdf", "p_3.pdf", "p_4.pdf", "p_5.pdf",
                            "p_6.pdf", "p_7.pdf", "p_8.pdf", "p_9.pdf"};
    std::vector<std::unique_ptr<NewFile>> files;
    for (int i = 0; i < kWriters; ++i) {
        files.push_back(std::make_unique<NewFile>(path("p.pdf")));
        ASSERT_TRUE(files.back()->open().succeeded());
        files.back()->skipDiskFlush();
        files.back()->device().write(QByteArray(4096, char('a' + i)));
    }
    std::atomic<int> waiting{kWriters};
    std::vector<Result<>> results(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0) {
            }
            results[i] = files[i]->commitUnderFirstFree(names);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    QSet<QString> taken;
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(results[i].succeeded()) << results[i].error().toStdString();
        taken.insert(files[i]->path());
        EXPECT_EQ(QFile(files[i]->path()).size(), 4096);
        EXPECT_EQ(read(QFileInfo(files[i]->path()).fileName()), QByteArray(4096, char('a' + i)));
    }
    EXPECT_EQ(taken.size(), kWriters);
    EXPECT_EQ(entries(), names.mid(0, kWriters));
}

TEST_P(FileWriteTest, AFolderThatCannotBeWrittenIsReported) {
    const Result<> missing = writeFileAtomically(path("no/such/a.csv"), "x");
    EXPECT_EQ(missing.error(), "No such file or directory");
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any folder";
    ASSERT_TRUE(QDir().mkdir(path("ro")));
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro")).constData(), 0555), 0);
    const Result<> denied = writeFileAtomically(path("ro/a.csv"), "x");
    EXPECT_EQ(denied.error(), "Permission denied");
    ::chmod(QFile::encodeName(path("ro")).constData(), 0755);
}

// Appending never goes through a link either.
TEST_P(FileWriteTest, AppendingAddsToARegularFileOnly) {
    ASSERT_TRUE(appendToFile(path("log"), "one\n").succeeded());
    ASSERT_TRUE(appendToFile(path("log"), "two\n").succeeded());
    EXPECT_EQ(read("log"), "one\ntwo\n");
    write("other.txt", "someone else's");
    ASSERT_TRUE(QFile::link(path("other.txt"), path("linked")));
    EXPECT_FALSE(appendToFile(path("linked"), "x").succeeded());
    EXPECT_EQ(read("other.txt"), "someone else's");
}

INSTANTIATE_TEST_SUITE_P(NewFiles, FileWriteTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& unnamed) {
                             return unnamed.param ? "Unnamed" : "NamedTemporary";
                         });

}  // namespace
}  // namespace qlk::platform
