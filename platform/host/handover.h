// The handover between a program and the command interpreter it starts. An interpreter
// with nothing left to do after the last program of its command line may become that
// program (an exec in place) instead of starting it and waiting for it: one process less
// for every such line. The program keeps the interpreter's process, so the one who
// started the interpreter waits on the program itself, and a program ended by a signal
// would look like an interpreter ended by one; the interpreter would have passed the
// signal on as exit code 128 + N. So the interpreter only does it when its starter
// offers a channel to be told: a pipe whose writing end the interpreter inherits, named
// by MORVEL_HANDOVER_FD ("<descriptor>,<starter's process id>"), and only when the
// starter is its parent, the one that waits on its process. It writes one byte there just
// before the exec, and another if the exec fails and it goes on; the starter reads them
// once the process has ended.
#pragma once
#include <string>

namespace dos {

// The starter's side: the pipe, both ends closed on exec; -1 when none could be made.
struct HandoverOffer {
  int readFd = -1;
  int writeFd = -1;
};
HandoverOffer OfferHandover();
// The NAME=value entry that tells the interpreter the writing end ("" without one).
std::string HandoverEntry(const HandoverOffer& offer);
// Once the interpreter is started: the starter's own writing end closed.
void CloseOfferedEnd(HandoverOffer& offer);
// Once the process has ended: whether it was handed over to a program (and not taken
// back); the channel closed.
bool HandedOver(HandoverOffer& offer);

// The interpreter's side, at its start: the writing end its starter offered, or -1 (also
// when the offer was made by another process than its parent). The variable is taken out
// of the environment and the descriptor closed on exec, so no program the interpreter
// starts sees either.
int TakeHandover();
// Tells the starter, just before the exec in place; false when that cannot be said.
bool AnnounceHandover(int fd);
// The exec failed: the interpreter goes on in its own process.
void WithdrawHandover(int fd);

}  // namespace dos
