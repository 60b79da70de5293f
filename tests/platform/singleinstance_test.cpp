/*
 * Tests TSingleInstance: the request encoding, handing a path from a second process to a listening
 * one, replacing a stale socket, and refusing early or malformed requests. The second process is
 * the helper program named by OVALIN_INSTANCE_HELPER. The listening instance usually lives in this
 * test process and serves on this thread, so every wait must keep the event loop running. A
 * request is an 8-byte header, a 32-bit little-endian magic and then a payload length, followed by
 * the UTF-8 path. The server answers with a byte, and kRefused marks a refusal.
 */
#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace ovl;

namespace {

// Generous: these bound a hang, they do not measure anything.
constexpr int kWaitMs = 30000;

// A socket in the test's own temporary folder keeps each test apart from the others and from the
// default name.
QString SocketIn(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("instance.socket")); }

// Runs the entry stand-in to its end while this process keeps serving.
struct THelperRun {
    // Stays -1 when the helper fails to start or has to be killed.
    int exitCode = -1;
    QString output;
};

THelperRun RunHelper(const QStringList& args, const QString& workingDir) {
    QProcess p;
    p.setWorkingDirectory(workingDir);
    p.start(QStringLiteral(OVALIN_INSTANCE_HELPER), args);
    THelperRun r;
    if (!p.waitForStarted(kWaitMs))
        return r;
    // Waiting through the signal spy runs the event loop, so the listening instance in this
    // process can serve the helper. A blocking waitForFinished would stall both.
    QSignalSpy finished(&p, &QProcess::finished);
    if (!finished.wait(kWaitMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    // Trimming drops the newline that the helper prints.
    r.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return r;
}

// What a crashed instance leaves: a socket file nobody listens on.
bool MakeStaleSocket(const QString& path) {
    // The socket is bound, which creates the file, but it is closed without listening, so any
    // connect to the file fails.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The path must leave room for the terminating zero; the zero-initialised address supplies it.
    if (size_t(name.size()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// The magic sits at offset 0 and the length at offset 4. The length is passed in separately so
// that cases can declare a size that differs from the payload.
QByteArray Request(quint32 magic, quint32 length, const QByteArray& payload) {
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(magic, out.data());
    qToLittleEndian<quint32>(length, out.data() + 4);
    return out + payload;
}

}  // namespace

TEST(SingleInstance, DecodeAcceptsOnlyWellFormedAbsolutePaths) {
    // The path is longer than 300 characters, to check that long paths survive encoding and
    // decoding.
    const QString longPath = QStringLiteral("/") + QString(300, u'x') + QStringLiteral("/f.ttf");
    QString decodedLong;
    ASSERT_EQ(TSingleInstance::DecodeRequest(TSingleInstance::EncodeRequest(longPath), decodedLong),
              TSingleInstance::TDecode::Ok);
    EXPECT_EQ(decodedLong, longPath);

    using D = TSingleInstance::TDecode;
    // Missing bytes give Incomplete: 5 of the 8 header bytes, or 4 of 10 declared payload bytes. A
    // huge declared length is Bad at once, not Incomplete. Extra bytes are Bad too: 2 are declared
    // but 4 are given. An empty path still decodes as Ok.
    const struct {
        const char* what;
        QByteArray data;
        D expected;
    } cases[] = {
        {"plain", Request(0x3021, 6, "/a.ttf"), D::Ok},
        {"empty path", Request(0x3021, 0, ""), D::Ok},
        {"utf-8", Request(0x3021, 10, "/\xc3\xa9t\xc3\xa9.ttf"), D::Ok},
        {"short header", QByteArray("\x21\x30\0\0\x06", 5), D::Incomplete},
        {"short payload", Request(0x3021, 10, "/a.t"), D::Incomplete},
        {"wrong magic", Request(0x3022, 6, "/a.ttf"), D::Bad},
        {"huge length", Request(0x3021, 0xFFFFFFFFu, "/a"), D::Bad},
        {"trailing bytes", Request(0x3021, 2, "/abc"), D::Bad},
        {"relative", Request(0x3021, 5, "a.ttf"), D::Bad},
        {"nul inside", Request(0x3021, 4, QByteArray("/a\0b", 4)), D::Bad},
        {"bad utf-8", Request(0x3021, 3, "/\xff\xfe"), D::Bad},
    };
    for (const auto& c : cases) {
        QString path;
        EXPECT_EQ(TSingleInstance::DecodeRequest(c.data, path), c.expected) << c.what;
    }
}

TEST(SingleInstance, SecondProcessHandsOverTheFullAbsolutePath) {
    QTemporaryDir dir;
    TSingleInstance first(SocketIn(dir));
    ASSERT_TRUE(first.Listen());
    first.SetStartupComplete(true);
    QSignalSpy opened(&first, &TSingleInstance::OpenFileRequested);

    // Only this user may connect: the socket lies in the private runtime
    // folder and is itself closed to others.
    EXPECT_TRUE(TSingleInstance::DefaultServerName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'));
    // The socket file itself must give no read or write access to the group or to others.
    const QFile::Permissions perms = QFileInfo(first.FullServerName()).permissions();
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    QString deep;
    for (int i = 0; i < 8; ++i)
        deep += QStringLiteral("folder-with-a-rather-long-name-%1/").arg(i);
    // The working folder name contains a space. Relative arguments must be resolved against the
    // helper's working folder, and "sub/.." collapses even though "sub" does not exist.
    const QString cwd = dir.filePath(QStringLiteral("work dir"));
    QDir().mkpath(cwd);
    const struct {
        QString argument;
        QString expected;
    } cases[] = {
        {QStringLiteral("sub/../Font ä.ttf"), QDir(cwd).filePath(QStringLiteral("Font ä.ttf"))},
        {deep + QStringLiteral("long.ttf"), QDir(cwd).filePath(deep + QStringLiteral("long.ttf"))},
        {QStringLiteral("/abs/x.ttf"), QStringLiteral("/abs/x.ttf")},
    };
    for (const auto& c : cases) {
        opened.clear();
        const THelperRun run = RunHelper({SocketIn(dir), c.argument}, cwd);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, QStringLiteral("handed-over"));
        // The signal may already have arrived while RunHelper was waiting, so the spy is checked
        // before waiting again.
        ASSERT_TRUE(!opened.isEmpty() || opened.wait(kWaitMs));
        EXPECT_EQ(opened.first().first().toString(), c.expected);
    }
    // The second case's path is longer than 255 characters.
    EXPECT_GT(cases[1].expected.size(), 255);
}

TEST(SingleInstance, OnlyOneArgumentHandsOver) {
    QTemporaryDir dir;
    TSingleInstance first(SocketIn(dir));
    ASSERT_TRUE(first.Listen());
    first.SetStartupComplete(true);
    QSignalSpy opened(&first, &TSingleInstance::OpenFileRequested);
    // Both no argument and two arguments must leave the helper independent, with exit code 2 and
    // nothing opened.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("/a.ttf"), QStringLiteral("/b.ttf")}}) {
        const THelperRun run = RunHelper(QStringList{SocketIn(dir)} + args, dir.path());
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.output, QStringLiteral("independent"));
    }
    // Any pending signal is delivered before the spy is checked for emptiness.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST(SingleInstance, StaleSocketIsRemovedAndTheNewProcessBecomesFirst) {
    QTemporaryDir dir;
    const QString name = SocketIn(dir);
    ASSERT_TRUE(MakeStaleSocket(name));
    ASSERT_TRUE(QFileInfo::exists(name));
    // The leftover file must not count as a running instance.
    EXPECT_EQ(TSingleInstance::SendOpenRequest(name, QStringLiteral("/x.ttf"), kWaitMs),
              TSingleInstance::THandOver::NoInstance);

    QProcess helper;
    helper.start(QStringLiteral(OVALIN_INSTANCE_HELPER), {name, QStringLiteral("/first.ttf")});
    ASSERT_TRUE(helper.waitForStarted(kWaitMs));
    QByteArray out;
    // Reads until the first full line. After printing "listening", the helper stays in its event
    // loop until it has served one request.
    while (!out.contains("\n") && helper.waitForReadyRead(kWaitMs))
        out += helper.readAllStandardOutput();
    EXPECT_EQ(out.trimmed(), QByteArray("listening"));

    // The new first instance now serves requests on the same name.
    EXPECT_EQ(TSingleInstance::SendOpenRequest(name, QStringLiteral("/second.ttf"), kWaitMs),
              TSingleInstance::THandOver::Delivered);
    ASSERT_TRUE(helper.waitForFinished(kWaitMs));
    out += helper.readAllStandardOutput();
    EXPECT_TRUE(out.contains("opened:/second.ttf")) << out.constData();
    EXPECT_EQ(helper.exitCode(), 0);
}

// SetStartupComplete is never called on this instance.
TEST(SingleInstance, RequestsBeforeStartupCompleteAreRefused) {
    QTemporaryDir dir;
    TSingleInstance first(SocketIn(dir));
    ASSERT_TRUE(first.Listen());
    QSignalSpy opened(&first, &TSingleInstance::OpenFileRequested);
    const THelperRun run = RunHelper({SocketIn(dir), QStringLiteral("/a.ttf")}, dir.path());
    EXPECT_EQ(run.exitCode, 0);  // the second process still ends
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST(SingleInstance, MalformedRequestsAreRefusedAndTheServerGoesOn) {
    QTemporaryDir dir;
    TSingleInstance first(SocketIn(dir));
    ASSERT_TRUE(first.Listen());
    first.SetStartupComplete(true);
    QSignalSpy opened(&first, &TSingleInstance::OpenFileRequested);

    // These are a wrong magic, a length far beyond the bytes sent, a relative path, and a NUL
    // inside the path. The second one must be refused rather than waited on.
    const QByteArray bad[] = {
        Request(0xDEADBEEF, 6, "/a.ttf"),
        Request(0x3021, 0x7FFFFFFF, QByteArray(100, 'a')),
        Request(0x3021, 5, "a.ttf"),
        Request(0x3021, 4, QByteArray("/a\0b", 4)),
    };
    for (const QByteArray& data : bad) {
        QLocalSocket s;
        s.connectToServer(SocketIn(dir));
        ASSERT_TRUE(s.waitForConnected(kWaitMs));
        s.write(data);
        s.flush();
        // The server runs in this thread: let it work while waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.bytesAvailable() > 0 || s.state() != QLocalSocket::ConnectedState; },
                                    kWaitMs));
        // If the server closes without writing, the answer stays 0 and is compared as it is.
        char answer = 0;
        if (s.bytesAvailable() > 0)
            s.getChar(&answer);
        EXPECT_EQ(answer, TSingleInstance::kRefused);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());

    // The server still accepts a well-formed request after the refusals.
    const THelperRun run = RunHelper({SocketIn(dir), QStringLiteral("/ok.ttf")}, dir.path());
    EXPECT_EQ(run.output, QStringLiteral("handed-over"));
    ASSERT_TRUE(!opened.isEmpty() || opened.wait(kWaitMs));
    EXPECT_EQ(opened.first().first().toString(), QStringLiteral("/ok.ttf"));
}
