#pragma once

#include <QString>

// Moves this test process into a network and mount namespace of its own: a loopback interface
// that no other process shares (up, with multicast), and mounts no other process sees. Whatever
// the test announces there stays there, and tests running at the same time cannot meet it.
// Needs root; call first thing in main, while the process has a single thread. Empty on
// success, else why it could not.
QString EnterPrivateNetwork();

// Moves this test process into a mount namespace of its own, so that file systems it mounts
// (a small tmpfs standing for a full disk) are seen by no other process and go with it. Needs
// root; call first thing in main, while the process has a single thread. Empty on success, else
// why it could not.
QString EnterPrivateMounts();
