// SPDX-License-Identifier: GPL-3.0-or-later
// The network side of discovery: one connected UDP socket per host address, so that each answer
// (or the refusal a closed port brings back) is known to come from the host that was asked.
#include "db/ServerDiscovery.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

using Address = sockaddr_storage;

class Socket
{
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(Socket &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket &operator=(Socket &&) = delete;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

std::vector<Address> resolve(const QByteArray &host, quint16 port, bool numericOnly)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : AI_ADDRCONFIG);
    addrinfo *list = nullptr;
    std::vector<Address> addresses;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &list) != 0)
        return addresses;
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        Address a{};
        std::memcpy(&a, ai->ai_addr, ai->ai_addrlen);
        addresses.push_back(a);
    }
    ::freeaddrinfo(list);
    return addresses;
}

// Host names resolve on threads of their own, so that a slow name server costs at most the
// deadline; a lookup still running then finishes on its own and its answer is dropped.
std::vector<std::vector<Address>> resolveAll(const QStringList &hosts, quint16 port, int waitMs)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::vector<Address>> addresses;
        int pending = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->addresses.resize(hosts.size());
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const QByteArray host = hosts.at(i).toUtf8();
        std::vector<Address> numeric = resolve(host, port, true);
        if (!numeric.empty()) {
            shared->addresses[i] = std::move(numeric);
            continue;
        }
        ++shared->pending;
        std::thread([shared, host, port, i] {
            std::vector<Address> found = resolve(host, port, false);
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->addresses[i] = std::move(found);
            --shared->pending;
            shared->done.notify_all();
        }).detach();
    }
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->done.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return shared->pending == 0; });
    return shared->addresses;
}

socklen_t addressLength(const Address &a)
{
    return a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

struct Probe
{
    Socket socket;
    qsizetype target; // index into the host list; -1 for the broadcast
    bool finished = false;
};

Socket udpSocket(int family)
{
    return Socket(::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

} // namespace

QList<DataSourceRow> discoverDataSources(const DiscoveryOptions &options)
{
    const QStringList hosts = discoveryHosts(options);
    QElapsedTimer clock;
    clock.start();
    const int timeout = qMax(0, options.timeoutMs);
    const auto addresses = resolveAll(hosts, options.port, timeout / 2);

    std::vector<Probe> probes;
    std::vector<bool> hostDone(hosts.size(), true);
    const QByteArray unicast = sqlbrowser::unicastRequest();
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        for (const Address &a : addresses[i]) {
            Socket s = udpSocket(a.ss_family);
            if (s.fd() < 0
                || ::connect(s.fd(), reinterpret_cast<const sockaddr *>(&a), addressLength(a)) != 0
                || ::send(s.fd(), unicast.constData(), unicast.size(), 0) < 0)
                continue;
            probes.push_back({std::move(s), i});
            hostDone[i] = false;
        }
    }
    if (options.broadcast) {
        Socket s = udpSocket(AF_INET);
        const int on = 1;
        sockaddr_in all{};
        all.sin_family = AF_INET;
        all.sin_port = htons(options.port);
        all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        const QByteArray request = sqlbrowser::broadcastRequest();
        if (s.fd() >= 0 && ::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0
            && ::sendto(s.fd(), request.constData(), request.size(), 0,
                        reinterpret_cast<const sockaddr *>(&all), sizeof all) >= 0)
            probes.push_back({std::move(s), -1});
    }

    std::vector<QList<BrowserInstance>> answers(hosts.size());
    QList<DataSourceRow> broadcastRows;
    char buffer[65536];
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Probe *> polled;
        for (Probe &p : probes) {
            if (!p.finished && (p.target < 0 || !hostDone[p.target])) {
                fds.push_back({p.socket.fd(), POLLIN, 0});
                polled.push_back(&p);
            }
        }
        const qint64 left = timeout - clock.elapsed();
        if (fds.empty() || left <= 0)
            break;
        if (::poll(fds.data(), fds.size(), static_cast<int>(left)) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents)
                continue;
            Probe &p = *polled[k];
            const ssize_t n = ::recv(p.socket.fd(), buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    p.finished = true; // refused: no browser at this address
                continue;
            }
            const QList<BrowserInstance> found = sqlbrowser::parseResponse(QByteArray(buffer, n));
            if (p.target < 0) {
                for (const BrowserInstance &instance : found)
                    broadcastRows.append({sqlbrowser::dataSourceName(instance.serverName,
                                                                     instance.instanceName), 1});
            } else if (!found.isEmpty()) {
                answers[p.target] = found;
                hostDone[p.target] = true;
            }
        }
        // A host is also done when every one of its addresses has refused.
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            if (hostDone[i])
                continue;
            bool open = false;
            for (const Probe &p : probes)
                open = open || (p.target == i && !p.finished);
            hostDone[i] = !open;
        }
    }

    QList<DataSourceRow> rows;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        for (const BrowserInstance &instance : answers[i])
            rows.append({sqlbrowser::dataSourceName(hosts.at(i), instance.instanceName), 1});
    }
    rows += broadcastRows;
    return rows;
}

} // namespace db
