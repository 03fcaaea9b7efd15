// Writes its arguments after argv[0] to the file named by ARGV_ECHO_OUT,
// each as its byte length, a colon, its bytes and a newline, so a test can
// see exactly what a started process received.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* out_path = std::getenv("ARGV_ECHO_OUT");
  if (out_path == nullptr || out_path[0] == '\0') return 2;
  std::FILE* out = std::fopen(out_path, "wb");
  if (out == nullptr) return 3;
  for (int i = 1; i < argc; ++i) {
    const size_t length = std::strlen(argv[i]);
    std::fprintf(out, "%zu:", length);
    std::fwrite(argv[i], 1, length, out);
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0 ? 0 : 4;
}
