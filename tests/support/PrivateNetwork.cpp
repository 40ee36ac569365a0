#include "PrivateNetwork.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
QString failed(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(strerror(errno));
}
} // namespace

QString EnterPrivateNetwork() {
    if (geteuid() != 0)
        return QStringLiteral("a network of its own needs root");
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return failed("unshare");
    // Mounts made from here on stay in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making mounts private");
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0)
        return failed("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(control, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_MULTICAST);
    up = up && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    const QString why = up ? QString() : failed("bringing up the loopback interface");
    close(control);
    return why;
}

QString EnterPrivateMounts() {
    if (geteuid() != 0)
        return QStringLiteral("mounting a file system needs root");
    if (unshare(CLONE_NEWNS) != 0)
        return failed("unshare");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making mounts private");
    return {};
}
