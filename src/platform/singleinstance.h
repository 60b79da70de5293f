// One running instance per user: a process started with one file hands the
// file to the running instance over a local socket and ends.
//
// Request: magic (u32 LE, 0x3021), length n (u32 LE), n bytes of the absolute
// path in UTF-8 (n = 0 only brings the running instance to the front).
// Answer: one byte, kAck when the request was taken, kRefused otherwise.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace ovl {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kRequestMagic = 0x3021;
    // Far above PATH_MAX; anything longer is not a path.
    static constexpr quint32 kMaxPathBytes = 64 * 1024;
    static constexpr char kAck = 0x06;
    static constexpr char kRefused = 0x15;

    enum class THandOver {
        Delivered,   // the running instance took the file
        Refused,     // it runs but would not take it (still starting, bad request)
        NoInstance,  // nobody listens: this process may become the first instance
        Failed,      // connected, but no valid answer in time
    };
    enum class TDecode { Incomplete, Bad, Ok };

    explicit TSingleInstance(const QString& serverName = DefaultServerName(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // A socket in the user's private runtime folder ($XDG_RUNTIME_DIR).
    static QString DefaultServerName();

    static QByteArray EncodeRequest(const QString& absolutePath);
    // Ok only for a complete, well-formed request whose path is empty or
    // absolute, valid UTF-8 and free of NUL characters.
    static TDecode DecodeRequest(const QByteArray& data, QString& path);

    // Sends `path` (made absolute against this process's working folder).
    static THandOver SendOpenRequest(const QString& serverName, const QString& path, int timeoutMs = 5000);

    // Becomes the first instance. A socket left behind by a crashed instance
    // (nobody answers on it) is removed first.
    bool Listen();
    bool IsListening() const;
    QString ServerName() const { return Name; }
    // Full path of the listening socket, for checking its permissions.
    QString FullServerName() const;

    // Requests are refused until the program has finished starting.
    void SetStartupComplete(bool complete) { Complete = complete; }
    bool StartupComplete() const { return Complete; }

    // The program entry's decision. With exactly one argument: hand it over
    // and return true (this process should end with exit code 0), or become
    // the first instance and return false. Any other argument count never
    // hands over and never listens.
    bool HandOverOrListen(const QStringList& arguments, int timeoutMs = 5000);

signals:
    // Emitted after the answer was sent, from the event loop; an empty path
    // only asks to bring the window to the front.
    void OpenFileRequested(const QString& path);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString Name;
    QLocalServer* Server = nullptr;
    bool Complete = false;
};

}  // namespace ovl
