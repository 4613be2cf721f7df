#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

using BlockOf = char* (*)();

std::atomic<int> touched{0};

void* touch_and_wait(void* block_of) {
  reinterpret_cast<BlockOf>(block_of)()[0] = 1;
  ++touched;
  touched.notify_all();
  for (;;) ::pause();
}

// Dynamic thread-local blocks are small heap blocks, so some start 16 bytes into a page. A process
// that holds such blocks on its threads when it exits must exit cleanly: the leak checker runs
// then, and stops every thread to scan what each holds.
TEST(SanitizerDefaults, AProcessExitsCleanlyWithItsThreadsDynamicTlsBlocks) {
  constexpr int kThreads = 256;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    void* module = ::dlopen(VEXA_DYNAMIC_TLS_MODULE, RTLD_NOW);
    void* block_of = module == nullptr ? nullptr : ::dlsym(module, "dynamic_tls_block");
    if (block_of == nullptr) ::_exit(3);
    for (int i = 0; i < kThreads; ++i) {
      pthread_t thread;
      if (::pthread_create(&thread, nullptr, touch_and_wait, block_of) != 0) ::_exit(4);
      ::pthread_detach(thread);
    }
    for (int seen = touched; seen < kThreads; seen = touched) touched.wait(seen);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
