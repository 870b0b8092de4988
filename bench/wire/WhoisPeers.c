/*
 * Serves made-up whois answers over loopback from a forked child and asks for numbered names in
 * two ways: blocking threads with a socket each, or one thread driving many sockets through epoll.
 * Starting the server yields the port both clients take, and stopping it kills the child. Each
 * query has its own connection: the client sends one line, the server answers and closes, and that
 * close marks the end of the answer. Server and clients judge a name by the same rule, so a client
 * can check every answer without being told what was sent.
 */
#define _GNU_SOURCE
#include "WhoisPeers.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxQuery = 256, kMaxAnswer = 512 };

/* Looks at the character before the first dot: "000017.cn" is free, "000071.cn" is not. The test
   dot > name keeps dot[-1] inside the string when the label is empty, and a name without a dot
   counts as taken. */
int peer_is_free(const char *name)
{
    const char *dot = strchr(name, '.');
    return dot && dot > name && dot[-1] == '7';
}

/* Returns the length to send, without the terminator. A query line holds at most 253 characters
   before its CRLF and the fixed text adds 73, so the longest answer stays below kMaxAnswer and the
   length is never a truncated one. */
static int make_answer(const char *name, char *answer)
{
    if (peer_is_free(name))
        return snprintf(answer, kMaxAnswer, "no matching record\r\n");
    return snprintf(answer, kMaxAnswer,
        "Domain Name: %s\r\nRegistrar: Bench Registrar\r\nName Server: ns1.example.net\r\n", name);
}

/* Monotonic, so a change of the wall clock cannot shift the due times. */
static long long now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

/* ---- server ---------------------------------------------------------- */

struct server_conn {
    int fd;
    /* Bytes held in query; at most kMaxQuery - 1, which leaves room for the terminator that strstr
       needs. */
    int used;
    char query[kMaxQuery];
    long long due;
    struct server_conn *next_due; /* FIFO: the delay is the same for all */
};

/* Sends the answer and ends the connection's life: conn is freed here, so the caller must have
   unlinked it from the due list first. */
static void server_answer(struct server_conn *conn)
{
    char answer[kMaxAnswer];
    const int n = make_answer(conn->query, answer);
    (void)!send(conn->fd, answer, (size_t)n, MSG_NOSIGNAL);
    close(conn->fd);
    free(conn);
}

static void server_loop(int listener, int delay_ms)
{
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    /* A null pointer marks the listener; every other registration carries its server_conn. */
    struct epoll_event ev = {.events = EPOLLIN, .data.ptr = NULL};
    epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
    struct server_conn *head = NULL, *tail = NULL;
    struct epoll_event events[256];
    for (;;) {
        /* Sleep until the oldest waiting answer is due, or without limit when none waits. With 12
           ms left the wait is 12; an overdue head gives 0, which only polls. */
        int timeout = -1;
        if (head) {
            const long long left = head->due - now_ms();
            timeout = left > 0 ? (int)left : 0;
        }
        const int n = epoll_wait(ep, events, 256, timeout);
        for (int i = 0; i < n; ++i) {
            struct server_conn *conn = events[i].data.ptr;
            if (!conn) {
                /* Accept until the queue is empty, as one event can stand for many pending
                   connections. The listener is non-blocking, so the last accept4 fails instead of
                   stalling the loop. */
                for (;;) {
                    const int fd = accept4(listener, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0)
                        break;
                    conn = calloc(1, sizeof *conn);
                    conn->fd = fd;
                    struct epoll_event cev = {.events = EPOLLIN, .data.ptr = conn};
                    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &cev);
                }
                continue;
            }
            const ssize_t got = recv(conn->fd, conn->query + conn->used, kMaxQuery - 1 - conn->used, 0);
            if (got <= 0) {
                if (got < 0 && errno == EAGAIN)
                    continue;
                close(conn->fd);
                free(conn);
                continue;
            }
            conn->used += (int)got;
            conn->query[conn->used] = 0;
            /* A query may arrive in pieces, so the whole buffer is searched again after each read;
               without a CRLF the connection waits for more, or is dropped once the buffer is full. */
            char *end = strstr(conn->query, "\r\n");
            if (!end) {
                if (conn->used >= kMaxQuery - 1) {
                    close(conn->fd);
                    free(conn);
                }
                continue;
            }
            *end = 0;
            /* From here the connection only waits for its time. Left in the set, a client that
               hangs up would keep raising events for it and have it freed while still on the due
               list. */
            epoll_ctl(ep, EPOLL_CTL_DEL, conn->fd, NULL);
            if (delay_ms <= 0) {
                server_answer(conn);
                continue;
            }
            conn->due = now_ms() + delay_ms;
            conn->next_due = NULL;
            if (tail)
                tail->next_due = conn;
            else
                head = conn;
            tail = conn;
        }
        const long long now = now_ms();
        /* Because the list is in due order, the first entry that is not yet due ends the pass. */
        while (head && head->due <= now) {
            struct server_conn *conn = head;
            head = conn->next_due;
            if (!head)
                tail = NULL;
            server_answer(conn);
        }
    }
}

int peer_server_start(struct peer_server *server, int delay_ms)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = 0};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    /* Port 0 lets the kernel choose, and getsockname reads the choice back. Listening starts
       before the fork, so clients can connect as soon as this function returns, even if the child
       has not run yet. */
    if (bind(listener, (struct sockaddr *)&address, sizeof address) != 0 || listen(listener, 4096) != 0
        || getsockname(listener, (struct sockaddr *)&address, &length) != 0) {
        close(listener);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(listener);
        return -1;
    }
    if (pid == 0) {
        server_loop(listener, delay_ms);
        _exit(0);
    }
    /* The child keeps its own copy. If the parent held this one, the port would go on accepting
       connections after the child was killed. */
    close(listener);
    server->pid = pid;
    server->port = ntohs(address.sin_port);
    return 0;
}

void peer_server_stop(struct peer_server *server)
{
    if (server->pid > 0) {
        kill(server->pid, SIGKILL);
        /* Reaps the child so that no zombie remains; clearing pid makes a second stop do nothing. */
        waitpid(server->pid, NULL, 0);
        server->pid = 0;
    }
}

/* ---- clients --------------------------------------------------------- */

static int answer_reads_right(const char *name, const char *answer, size_t length)
{
    (void)length;
    const int says_free = strstr(answer, "no matching record") != NULL;
    /* A taken answer must also name the queried domain, so an empty reply or one meant for another
       name does not count as right. */
    return says_free == peer_is_free(name) && (says_free || strstr(answer, name) != NULL);
}

/* Shared by all client threads; only the two atomics change after the start. */
struct thread_work {
    int port;
    long names;
    int digits;
    atomic_long next;
    atomic_long right;
};

static void *thread_client(void *argument)
{
    struct thread_work *work = argument;
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((uint16_t)work->port)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char name[64], request[80], answer[4096];
    /* Each thread claims the next unasked index, so no name is asked twice and quick threads take
       more. The counter runs past names by one for each thread as it leaves. */
    for (long i = atomic_fetch_add(&work->next, 1); i < work->names; i = atomic_fetch_add(&work->next, 1)) {
        snprintf(name, sizeof name, "%0*ld.cn", work->digits, i);
        const int length = snprintf(request, sizeof request, "%s\r\n", name);
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        size_t used = 0;
        if (connect(fd, (struct sockaddr *)&address, sizeof address) == 0
            && send(fd, request, (size_t)length, MSG_NOSIGNAL) == length) {
            ssize_t n;
            /* Reads until the server closes; one byte stays free for the terminator. */
            while ((n = recv(fd, answer + used, sizeof answer - 1 - used, 0)) > 0)
                used += (size_t)n;
        }
        close(fd);
        answer[used] = 0;
        if (answer_reads_right(name, answer, used))
            atomic_fetch_add(&work->right, 1);
    }
    return NULL;
}

long peer_client_threads(int port, long names, int digits, int in_flight)
{
    struct thread_work work = {.port = port, .names = names, .digits = digits};
    atomic_init(&work.next, 0);
    atomic_init(&work.right, 0);
    pthread_t *threads = calloc((size_t)in_flight, sizeof *threads);
    int started = 0;
    /* If a thread cannot be created, those already running still work through all the names, with
       fewer in flight. Joining them all is what lets work live on this stack. */
    for (; started < in_flight; ++started)
        if (pthread_create(&threads[started], NULL, thread_client, &work) != 0)
            break;
    for (int t = 0; t < started; ++t)
        pthread_join(threads[t], NULL);
    free(threads);
    return started ? atomic_load(&work.right) : -1;
}

struct epoll_conn {
    int fd;
    int sent;
    size_t used;
    char name[64];
    char answer[4096];
};

/* Reuses the slot for a new name. On failure nothing stays open or registered, and the caller must
   count the name as done. */
static int epoll_client_start(int ep, struct epoll_conn *conn, const struct sockaddr_in *address, long index, int digits)
{
    snprintf(conn->name, sizeof conn->name, "%0*ld.cn", digits, index);
    conn->sent = 0;
    conn->used = 0;
    conn->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (conn->fd < 0)
        return -1;
    if (connect(conn->fd, (const struct sockaddr *)address, sizeof *address) != 0 && errno != EINPROGRESS) {
        close(conn->fd);
        return -1;
    }
    /* Writability reports the end of the connect, successful or not; a failed one shows up when
       the request is sent. */
    struct epoll_event ev = {.events = EPOLLOUT, .data.ptr = conn};
    epoll_ctl(ep, EPOLL_CTL_ADD, conn->fd, &ev);
    return 0;
}

long peer_client_epoll(int port, long names, int digits, int in_flight)
{
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((uint16_t)port)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0)
        return -1;
    struct epoll_conn *conns = calloc((size_t)in_flight, sizeof *conns);
    long next = 0, done = 0, right = 0;
    /* Every name adds to done exactly once, here when it cannot start or below when it finishes,
       which is what lets the loop end. */
    for (int c = 0; c < in_flight && next < names; ++c)
        if (epoll_client_start(ep, &conns[c], &address, next++, digits) != 0)
            ++done;
    struct epoll_event events[256];
    while (done < names) {
        const int n = epoll_wait(ep, events, 256, 1000);
        for (int i = 0; i < n; ++i) {
            struct epoll_conn *conn = events[i].data.ptr;
            int finished = 0;
            if (!conn->sent) {
                char request[80];
                const int length = snprintf(request, sizeof request, "%s\r\n", conn->name);
                if (send(conn->fd, request, (size_t)length, MSG_NOSIGNAL) == length) {
                    conn->sent = 1;
                    struct epoll_event ev = {.events = EPOLLIN, .data.ptr = conn};
                    /* Wait for input only: a connected socket is nearly always writable, so
                       keeping EPOLLOUT would wake the loop without pause. */
                    epoll_ctl(ep, EPOLL_CTL_MOD, conn->fd, &ev);
                } else {
                    finished = 1;
                }
            } else {
                const ssize_t got = recv(conn->fd, conn->answer + conn->used, sizeof conn->answer - 1 - conn->used, 0);
                if (got > 0)
                    conn->used += (size_t)got;
                else if (got == 0 || errno != EAGAIN)
                    finished = 1;
            }
            if (!finished)
                continue;
            close(conn->fd); /* leaves the epoll set with it */
            conn->answer[conn->used] = 0;
            right += answer_reads_right(conn->name, conn->answer, conn->used);
            ++done;
            /* Refill the slot at once to keep in_flight steady, skipping past names that fail to
               start. */
            while (next < names && epoll_client_start(ep, conn, &address, next++, digits) != 0)
                ++done;
        }
    }
    close(ep);
    free(conns);
    return right;
}
