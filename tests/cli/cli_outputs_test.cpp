// What stands at an output's name decides how the commands write it: a link
// is followed, a FIFO or device is written as it stands, and a device that
// refuses the bytes fails the command. Every special file is made in the
// test's own folder, never in the machine's /dev.
#include "platform/textcodec/textcodec.h"
#include "platform/wav/wavhead.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

mode_t typeOf(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A whole WAV: its header, and as many bytes after it as it says.
bool isWav(const QByteArray& bytes) {
    const WavHead head = WavHead::fromBytes(bytes);
    return head.isPcmWithData() && bytes.size() == WavHead::kSize + head.dataSize;
}

mode_t permissionsOf(const QString& path) {
    struct stat st {};
    return ::stat(native(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A reader of a FIFO, open before the command starts; what it read once the
// writer is gone.
class FifoReader {
  public:
    explicit FifoReader(const QString& fifo)
        : fd_(::open(native(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        read_ = std::async(std::launch::async, [this] { return drain(); });
    }
    ~FifoReader() {
        if (read_.valid()) {
            read_.wait();
        }
        ::close(fd_);
    }
    QByteArray bytes() { return read_.get(); }

  private:
    // Until a writer has come and gone (poll waits for the first writer).
    QByteArray drain() {
        QByteArray got;
        char piece[65536];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0) {
                return got;
            }
            const ssize_t n = ::read(fd_, piece, sizeof piece);
            if (n > 0) {
                got.append(piece, n);
            } else if (n == 0 && (p.revents & POLLHUP)) {
                return got;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return got;
            }
        }
    }

    int fd_;
    std::future<QByteArray> read_;
};

class CliOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = home_.file("scratch");
        ASSERT_TRUE(QDir().mkpath(scratch_));
        // The scratch copies of what goes into a FIFO or device are made
        // here, so that what a command leaves behind is seen.
        temp_ = home_.file("temp");
        ASSERT_TRUE(QDir().mkpath(temp_));
        oldTemp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", native(temp_));
    }
    void TearDown() override {
        qputenv("TMPDIR", oldTemp_);
        QFile::setPermissions(scratch_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }

    QString file(const QString& name) const { return scratch_ + "/" + name; }

    // A character device node in the scratch folder (1,7 acts as /dev/full,
    // 1,3 as /dev/null); false, with the reason, when it cannot be made or used.
    ::testing::AssertionResult makeDevice(const QString& name, unsigned minor) {
        const QString path = file(name);
        if (::mknod(native(path).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
            return ::testing::AssertionFailure()
                   << "cannot make a device node (" << std::strerror(errno) << "): needs root";
        }
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return ::testing::AssertionFailure()
                   << "cannot open a device node made here (" << std::strerror(errno) << ")";
        }
        ::close(fd);
        return ::testing::AssertionSuccess();
    }

    // Files a command left in the scratch and temporary folders besides the given ones.
    QStringList leftovers(const QStringList& expected) const {
        QStringList found;
        for (const QString& folder : {scratch_, temp_}) {
            for (const QString& name : QDir(folder).entryList(
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (!expected.contains(name)) {
                    found << folder + "/" + name;
                }
            }
        }
        return found;
    }

    TestHome home_;
    QString scratch_;
    QString temp_;
    QByteArray oldTemp_;
};

TEST_F(CliOutputs, SayWritesWhatItsOutputNameLeadsTo) {
    struct Case {
        const char* name;
        // Makes what stands at "out" (and around it); false skips the case.
        std::function<::testing::AssertionResult()> make;
        int code;
        const char* reason; // in the failure message
        // Checks the files afterwards, given what a reader of "out" got.
        std::function<void(const QByteArray& read)> check;
        QStringList names; // what stays in the scratch folder
    };
    const QString out = file("out");
    const QString real = home_.file("elsewhere/said.wav");
    const auto wavAt = [](const QString& path) {
        return [path](const QByteArray&) {
            EXPECT_TRUE(isWav(fileContents(path))) << path.toStdString();
        };
    };
    const Case cases[] = {
        {"a regular file, replaced with its permissions",
         [&] {
             writeFileContents(out, "old");
             QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             return ::testing::AssertionSuccess();
         },
         0,
         "",
         [&](const QByteArray&) {
             EXPECT_TRUE(isWav(fileContents(out)));
             EXPECT_EQ(permissionsOf(out), 0600u);
         },
         {"out"}},
        {"a link to a file in another folder",
         [&] {
             QDir().mkpath(QFileInfo(real).absolutePath());
             writeFileContents(real, "old");
             return ::testing::AssertionResult(QFile::link(real, out));
         },
         0,
         "",
         [&](const QByteArray& read) {
             wavAt(real)(read);
             EXPECT_EQ(QFileInfo(out).symLinkTarget(), real);
         },
         {"out"}},
        {"a link to a file not made yet",
         [&] { return ::testing::AssertionResult(QFile::link("said.wav", out)); },
         0,
         "",
         [&](const QByteArray& read) {
             wavAt(file("said.wav"))(read);
             EXPECT_EQ(typeOf(out), S_IFLNK);
         },
         {"out", "said.wav"}},
        {"a FIFO with a reader",
         [&] { return ::testing::AssertionResult(::mkfifo(native(out).constData(), 0600) == 0); },
         0,
         "",
         [&](const QByteArray& read) {
             EXPECT_TRUE(isWav(read)) << read.size() << " bytes";
             EXPECT_EQ(typeOf(out), S_IFIFO);
         },
         {"out"}},
        {"a FIFO that no one reads",
         [&] { return ::testing::AssertionResult(::mkfifo(native(out).constData(), 0600) == 0); },
         1,
         "it is a FIFO that no one reads",
         [&](const QByteArray&) { EXPECT_EQ(typeOf(out), S_IFIFO); },
         {"out"}},
        {"a device that takes every byte",
         [&] { return makeDevice("out", 3); },
         0,
         "",
         [&](const QByteArray&) { EXPECT_EQ(typeOf(out), S_IFCHR); },
         {"out"}},
        {"a full device",
         [&] { return makeDevice("out", 7); },
         1,
         "No space left on device",
         [&](const QByteArray&) { EXPECT_EQ(typeOf(out), S_IFCHR); },
         {"out"}},
        {"a folder",
         [&] { return ::testing::AssertionResult(QDir().mkpath(out)); },
         1,
         "it is a folder",
         [&](const QByteArray&) { EXPECT_EQ(typeOf(out), S_IFDIR); },
         {"out"}},
        {"a folder that cannot be written",
         [&] {
             if (!fileModesCanHold()) {
                 return ::testing::AssertionFailure()
                        << "running as root without the right to drop capabilities";
             }
             return ::testing::AssertionResult(
                 QFile::setPermissions(scratch_, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
         },
         1,
         "Permission denied",
         [](const QByteArray&) {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(scratch_).removeRecursively();
        QDir(home_.file("elsewhere")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(scratch_));
        if (const ::testing::AssertionResult ready = c.make(); !ready) {
            std::cout << "skipped: " << c.name << ": " << ready.message() << std::endl;
            continue;
        }
        std::unique_ptr<FifoReader> reader;
        if (typeOf(out) == S_IFIFO && c.code == 0) {
            reader = std::make_unique<FifoReader>(out);
        }
        const CliRun r = runCli({"say", "--out", out, "hello"}, fileModesHold());
        const QByteArray read = reader ? reader->bytes() : QByteArray();
        QFile::setPermissions(scratch_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        if (c.code != 0) {
            EXPECT_TRUE(r.err.contains("Cannot write " + out + ": " + c.reason))
                << r.err.toStdString();
        }
        c.check(read);
        EXPECT_EQ(leftovers(c.names), QStringList());
    }
}

TEST_F(CliOutputs, AnAnkiExportOntoAFullDeviceFailsAndLeavesTheNode) {
    home_.addLetters();
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"), "apple=n. 苹果\n"));
    ASSERT_EQ(runCli({"import", home_.file("words.txt")}).code, 0);
    const QString full = file("full.apkg");
    if (const ::testing::AssertionResult ready = makeDevice("full.apkg", 7); !ready) {
        GTEST_SKIP() << ready.message();
    }
    const CliRun r = runCli({"export-anki", full});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Cannot write " + full + ": No space left on device"))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("exported")) << r.out.toStdString();
    EXPECT_EQ(typeOf(full), S_IFCHR);
    EXPECT_EQ(leftovers({"full.apkg"}), QStringList());
}

TEST_F(CliOutputs, SettingsAndIndexesAreWrittenThroughALinkAndOnlyAsFiles) {
    // The registry through a link: the linked file gets the value.
    const QString registry = file("registry.ini");
    writeFileContents(registry, "");
    const QString link = home_.file("linked.ini");
    ASSERT_TRUE(QFile::link(registry, link));
    qputenv("LEXIPHON_REGISTRY", native(link));
    ASSERT_EQ(runCli({"set", "MergeNum", "7"}).code, 0);
    EXPECT_EQ(typeOf(link), S_IFLNK);
    EXPECT_TRUE(fileContents(registry).contains("MergeNum=")) << fileContents(registry).data();

    // A FIFO is no registry: refused at once, never waited on.
    const QString fifo = file("fifo.ini");
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    qputenv("LEXIPHON_REGISTRY", native(fifo));
    const CliRun refused = runCli({"set", "MergeNum", "7"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("cannot write the registry file " + fifo +
                                     ": it is a FIFO, not a file"))
        << refused.err.toStdString();
    EXPECT_EQ(typeOf(fifo), S_IFIFO);
    qputenv("LEXIPHON_REGISTRY", native(home_.registryPath()));

    // The index repair through a link: the linked index is backed up and
    // rewritten in its own folder, and the link stays.
    const QString index = file("voice.idx");
    writeFileContents(index, "apple=a.wav\r\n");
    const QString indexLink = home_.file("voice.idx");
    ASSERT_TRUE(QFile::link(index, indexLink));
    const CliRun repaired = runCli({"check-index", "--repair", indexLink});
    EXPECT_EQ(repaired.code, 0) << repaired.err.toStdString();
    EXPECT_EQ(typeOf(indexLink), S_IFLNK);
    EXPECT_EQ(fileContents(index), "[word]\r\napple=a.wav\r\n");
    EXPECT_EQ(fileContents(index + ".bak"), "apple=a.wav\r\n");
}

} // namespace
