/* Preloaded into a command under test: makes chosen system calls fail with
 * EIO for files under one folder, so that every check a writer must make can
 * be seen to work. RM_FAIL_DIR names the folder; RM_FAIL_CALLS lists, comma
 * separated, any of: write, fsync, fsync-dir, close, linkat, rename, and
 * tmpfile (O_TMPFILE refused as by a file system without it). The calls that
 * name a file relative to a folder's descriptor (openat, linkat, renameat,
 * renameat2) count where that folder is.
 * RM_TAKE_DESCRIPTOR names a file the library opens close-on-exec before
 * main(), as a preloaded library may (faketime keeps its shared clock so):
 * with standard output closed it lands on descriptor 1. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failing(const char* call)
{
    const char* calls = getenv("RM_FAIL_CALLS");
    if (!calls || !getenv("RM_FAIL_DIR"))
        return 0;
    const size_t n = strlen(call);
    for (const char* p = calls; (p = strstr(p, call)) != NULL; p += n) {
        const int starts = p == calls || p[-1] == ',';
        const int ends = p[n] == '\0' || p[n] == ',';
        if (starts && ends)
            return 1;
    }
    return 0;
}

static int under(const char* path)
{
    const char* dir = getenv("RM_FAIL_DIR");
    const size_t n = strlen(dir);
    return path && strncmp(path, dir, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

/* 1: a file under the folder; 2: the folder itself; 0: anything else. */
static int kindOf(int fd)
{
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = readlink(link, path, sizeof path - 1);
    if (len <= 0)
        return 0;
    path[len] = '\0';
    if (!under(path))
        return 0;
    return strcmp(path, getenv("RM_FAIL_DIR")) == 0 ? 2 : 1;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* The path a name relative to a folder's descriptor stands for. */
static const char* atPath(int dirfd, const char* name, char* buffer, size_t size)
{
    if (!name || name[0] == '/' || dirfd == AT_FDCWD)
        return name;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t len = readlink(link, buffer, size - 1);
    if (len <= 0)
        return name;
    buffer[len] = '\0';
    if (name[0] != '\0' && strcmp(name, ".") != 0)
        snprintf(buffer + len, size - (size_t)len, "/%s", name);
    return buffer;
}

ssize_t write(int fd, const void* buf, size_t count)
{
    if (failing("write") && kindOf(fd) == 1) {
        errno = EIO;
        return -1;
    }
    return REAL(write)(fd, buf, count);
}

int fsync(int fd)
{
    const int kind = failing("fsync") || failing("fsync-dir") ? kindOf(fd) : 0;
    if ((kind == 1 && failing("fsync")) || (kind == 2 && failing("fsync-dir"))) {
        errno = EIO;
        return -1;
    }
    return REAL(fsync)(fd);
}

int close(int fd)
{
    const int fails = failing("close") && kindOf(fd) == 1;
    const int result = REAL(close)(fd);
    if (fails) {
        errno = EIO;
        return -1;
    }
    return result;
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    char path[4096];
    if (failing("linkat") && under(atPath(newdirfd, newpath, path, sizeof path))) {
        errno = EIO;
        return -1;
    }
    return REAL(linkat)(olddirfd, oldpath, newdirfd, newpath, flags);
}

int rename(const char* oldpath, const char* newpath)
{
    if (failing("rename") && under(newpath)) {
        errno = EIO;
        return -1;
    }
    return REAL(rename)(oldpath, newpath);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath)
{
    char path[4096];
    if (failing("rename") && under(atPath(newdirfd, newpath, path, sizeof path))) {
        errno = EIO;
        return -1;
    }
    return REAL(renameat)(olddirfd, oldpath, newdirfd, newpath);
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags)
{
    char path[4096];
    if (failing("rename") && under(atPath(newdirfd, newpath, path, sizeof path))) {
        errno = EIO;
        return -1;
    }
    return REAL(renameat2)(olddirfd, oldpath, newdirfd, newpath, flags);
}

int openat(int dirfd, const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(args, mode_t) : 0;
    va_end(args);
    char path[4096];
    if ((flags & __O_TMPFILE) == __O_TMPFILE && failing("tmpfile") && under(atPath(dirfd, name, path, sizeof path))) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return REAL(openat)(dirfd, name, flags, mode);
}

static int openWith(int (*real)(const char*, int, ...), const char* path, int flags, va_list args)
{
    const mode_t mode = (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(args, mode_t) : 0;
    if ((flags & __O_TMPFILE) == __O_TMPFILE && failing("tmpfile") && under(path)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openWith(REAL(open), path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openWith(REAL(open64), path, flags, args);
    va_end(args);
    return fd;
}

__attribute__((constructor)) static void takeDescriptor(void)
{
    const char* file = getenv("RM_TAKE_DESCRIPTOR");
    if (file)
        REAL(open)(file, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}
