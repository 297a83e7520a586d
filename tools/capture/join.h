// The parts of a video drawn on many machines, joined (--join): every
// manifest read and checked against the others (version, options, show
// folder), the parts checked to cover the range exactly once, each file
// checked against its manifest's size and checksum; only then joined
// without encoding the pictures again, with the music added as a capture
// on one machine adds it. Any disagreement is refused before anything is
// written, in one line naming the part and what differs.
#pragma once

#include "tools/capture/session.h"

namespace capture {

// The exit status: 0 joined, 1 refused or failed, 2 a mistake in the command.
int join_parts(Session& session);

}  // namespace capture
