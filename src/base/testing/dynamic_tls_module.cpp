// A module whose thread-local block the loader allocates on each thread's first use, as for any
// library that is opened after the program starts.
thread_local char block[48];

extern "C" __attribute__((visibility("default"))) char* dynamic_tls_block() { return block; }
