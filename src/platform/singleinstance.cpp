#include "platform/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace ovl {

namespace {

constexpr qsizetype kHeaderSize = 8;
// A client that connects and then says nothing is dropped after this long.
constexpr int kIdleConnectionMs = 10000;
const char* const kBufferProperty = "ovlRequestBuffer";

// The socket lies in a folder only this user can enter, but a fallback in a
// shared temporary folder is possible; checking the peer costs nothing.
bool PeerIsSameUser(qintptr fd) {
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
#else
    (void)fd;
    return true;
#endif
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& serverName, QObject* parent) : QObject(parent), Name(serverName) {}

TSingleInstance::~TSingleInstance() {
    if (Server != nullptr)
        Server->close();  // removes the socket file
}

QString TSingleInstance::DefaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/ovalin-%1.socket").arg(geteuid());
}

QByteArray TSingleInstance::EncodeRequest(const QString& absolutePath) {
    const QByteArray utf8 = absolutePath.toUtf8();
    QByteArray out(kHeaderSize, '\0');
    qToLittleEndian<quint32>(kRequestMagic, out.data());
    qToLittleEndian<quint32>(quint32(utf8.size()), out.data() + 4);
    return out + utf8;
}

TSingleInstance::TDecode TSingleInstance::DecodeRequest(const QByteArray& data, QString& path) {
    if (data.size() < 4)
        return TDecode::Incomplete;
    if (qFromLittleEndian<quint32>(data.constData()) != kRequestMagic)
        return TDecode::Bad;
    if (data.size() < kHeaderSize)
        return TDecode::Incomplete;
    const quint32 n = qFromLittleEndian<quint32>(data.constData() + 4);
    if (n > kMaxPathBytes)
        return TDecode::Bad;
    const qsizetype have = data.size() - kHeaderSize;
    if (have < qsizetype(n))
        return TDecode::Incomplete;
    if (have > qsizetype(n))
        return TDecode::Bad;  // one request per connection
    const QByteArray bytes = data.mid(kHeaderSize);
    if (bytes.contains('\0'))
        return TDecode::Bad;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return TDecode::Bad;
    // A relative path would be resolved against the wrong working folder.
    if (!decoded.isEmpty() && !QDir::isAbsolutePath(decoded))
        return TDecode::Bad;
    path = decoded;
    return TDecode::Ok;
}

TSingleInstance::THandOver TSingleInstance::SendOpenRequest(const QString& serverName, const QString& path,
                                                            int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) {
        const auto e = socket.error();
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError ||
            e == QLocalSocket::SocketAccessError)
            return THandOver::NoInstance;
        return THandOver::Failed;
    }
    if (!PeerIsSameUser(socket.socketDescriptor()))
        return THandOver::NoInstance;
    const QString absolute = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    socket.write(EncodeRequest(absolute));
    if (!socket.waitForBytesWritten(timeoutMs))
        return THandOver::Failed;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return THandOver::Failed;
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    if (answer == kAck)
        return THandOver::Delivered;
    if (answer == kRefused)
        return THandOver::Refused;
    return THandOver::Failed;
}

bool TSingleInstance::Listen() {
    if (Server == nullptr) {
        Server = new QLocalServer(this);
        Server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(Server, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    }
    if (Server->isListening())
        return true;
    if (Server->listen(Name))
        return true;
    if (Server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // The name is taken. If someone answers on it, another instance won the
    // race; otherwise the socket is what a crashed instance left behind.
    QLocalSocket probe;
    probe.connectToServer(Name);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(Name);
    return Server->listen(Name);
}

bool TSingleInstance::IsListening() const { return Server != nullptr && Server->isListening(); }

QString TSingleInstance::FullServerName() const { return Server != nullptr ? Server->fullServerName() : QString(); }

bool TSingleInstance::HandOverOrListen(const QStringList& arguments, int timeoutMs) {
    if (arguments.size() != 1)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const THandOver result = SendOpenRequest(Name, arguments.first(), timeoutMs);
        if (result != THandOver::NoInstance)
            return true;  // as with a busy or refusing instance: this process ends
        if (Listen())
            return false;
        // Lost the race to another process that started at the same moment:
        // it is listening now, so hand the file to it.
    }
    return false;  // could not listen either: run as an independent instance
}

void TSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(kIdleConnectionMs, this, [guard] {
            if (guard)
                guard->abort();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TSingleInstance::OnReadyRead(QLocalSocket* socket) {
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    // Never buffer more than one maximal request.
    buffer += socket->read(kHeaderSize + kMaxPathBytes + 1 - buffer.size());
    QString path;
    const TDecode result = DecodeRequest(buffer, path);
    if (result == TDecode::Incomplete) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    socket->setProperty(kBufferProperty, QVariant());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const bool take = result == TDecode::Ok && Complete;
    socket->putChar(take ? kAck : kRefused);
    socket->flush();
    socket->disconnectFromServer();
    if (take) {
        // Queued, so that opening the file (which may show message boxes)
        // does not run inside the socket's handler.
        QMetaObject::invokeMethod(
            this, [this, path] { emit OpenFileRequested(path); }, Qt::QueuedConnection);
    }
}

}  // namespace ovl
