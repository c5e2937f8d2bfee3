#pragma once

// The process's descriptor limit (RLIMIT_NOFILE) and how much of it is in use. Every socket of the
// device libraries is one descriptor, so a job that holds connections to many devices at once
// needs them.
namespace platform {

// Raises the soft limit to the hard limit, as programs that hold many connections do at start.
// An unlimited hard limit stands for the system's own ceiling (fs.nr_open). Returns the soft limit
// in force afterwards.
long RaiseDescriptorLimit();

// The soft limit in force.
long DescriptorLimit();

// How many descriptors the process holds open now; -1 when that cannot be read.
int OpenDescriptorCount();

} // namespace platform
