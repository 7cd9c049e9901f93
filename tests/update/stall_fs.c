/* A read-only file system that shows the files of a folder as they are (names, sizes, time
 * stamps) but stalls reading one of them: a read of that file past a given offset waits until a
 * release file exists or a number of seconds has passed, and then answers normally. It stands in
 * for a share that stops answering in the middle of a copy (the end-to-end test of the update).
 * The seconds count from the first read that stalls; a read whose caller is interrupted (the
 * reading thread ends) gives up at once.
 *
 * Usage: stall_fs <folder> <stalled file name> <offset> <seconds> <release file> <mount point>
 * It returns once the file system is mounted and serves it in the background until
 * "fusermount3 -u <mount point>".
 *
 * Built for the machine running the tests: cc stall_fs.c $(pkg-config --cflags --libs fuse3)
 */
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static char folder[PATH_MAX];
static const char* stalled_name;
static off_t stall_offset;
static int stall_seconds;
static char release_file[PATH_MAX];
static pthread_mutex_t stall_lock = PTHREAD_MUTEX_INITIALIZER;
static time_t stall_end;

static int backing_path(const char* path, char* out) {
  if (snprintf(out, PATH_MAX, "%s%s", folder, path) >= PATH_MAX) return -ENAMETOOLONG;
  return 0;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  char real[PATH_MAX];
  int error = backing_path(path, real);
  if (error != 0) return error;
  if (lstat(real, st) != 0) return -errno;
  st->st_mode &= ~(mode_t)0222; /* read-only */
  return 0;
}

static int fs_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
  (void)offset;
  (void)fi;
  (void)flags;
  char real[PATH_MAX];
  int error = backing_path(path, real);
  if (error != 0) return error;
  DIR* dir = opendir(real);
  if (dir == NULL) return -errno;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) fill(buffer, entry->d_name, NULL, 0, 0);
  closedir(dir);
  return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  char real[PATH_MAX];
  int error = backing_path(path, real);
  if (error != 0) return error;
  const int fd = open(real, O_RDONLY);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  /* Every read of the caller reaches this file system, none is answered from the page cache. */
  fi->direct_io = 1;
  return 0;
}

static int is_stalled_file(const char* path) {
  return path[0] == '/' && strcmp(path + 1, stalled_name) == 0;
}

/* Waits until the release file exists, the time has passed or the caller is interrupted;
 * false in the last case. */
static int stall(void) {
  pthread_mutex_lock(&stall_lock);
  if (stall_end == 0) stall_end = time(NULL) + stall_seconds;
  const time_t end = stall_end;
  pthread_mutex_unlock(&stall_lock);
  const struct timespec step = {0, 20 * 1000 * 1000};
  while (time(NULL) < end && access(release_file, F_OK) != 0) {
    if (fuse_interrupted()) return 0;
    nanosleep(&step, NULL);
  }
  return 1;
}

static int fs_read(const char* path, char* buffer, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
  if (is_stalled_file(path) && offset + (off_t)size > stall_offset && !stall()) return -EINTR;
  const ssize_t count = pread((int)fi->fh, buffer, size, offset);
  return count < 0 ? -errno : (int)count;
}

static int fs_release(const char* path, struct fuse_file_info* fi) {
  (void)path;
  close((int)fi->fh);
  return 0;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
    .open = fs_open,
    .read = fs_read,
    .release = fs_release,
};

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr,
            "Usage: stall_fs <folder> <stalled file name> <offset> <seconds> <release file> "
            "<mount point>\n");
    return 2;
  }
  /* The daemon changes to "/": every path is made absolute first. */
  if (realpath(argv[1], folder) == NULL) {
    perror(argv[1]);
    return 2;
  }
  stalled_name = argv[2];
  stall_offset = (off_t)strtoll(argv[3], NULL, 10);
  stall_seconds = atoi(argv[4]);
  if (argv[5][0] == '/') {
    snprintf(release_file, sizeof(release_file), "%s", argv[5]);
  } else {
    char here[PATH_MAX / 2];
    if (getcwd(here, sizeof(here)) == NULL) return 2;
    if (snprintf(release_file, sizeof(release_file), "%s/%s", here, argv[5]) >= PATH_MAX) return 2;
  }
  char* fuse_argv[] = {argv[0], "-o", "ro,default_permissions,fsname=stall_fs", argv[6], NULL};
  return fuse_main(4, fuse_argv, &operations, NULL);
}
