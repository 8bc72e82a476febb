/* A weston module for the Wayland end-to-end test: weston's headless backend has no input devices, so it
 * offers no wl_seat, and SDL 2.26's Wayland driver dereferences the missing seat in SDL_Init. This module
 * gives the compositor a seat with a pointer and a keyboard, and moves and presses that pointer on commands
 * read from the FIFO named by KESTU_WESTON_INPUT, one per line:
 *   move X Y      pointer to output coordinates X, Y
 *   down / up     left button pressed / released
 * Loaded with weston --modules=<path of this module>. */
#include <libweston/libweston.h>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Exported by libweston 10 for backends but declared only in its private headers. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
int weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x, double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat *seat);

struct test_seat {
	struct weston_seat seat;
	int fd;               /* the command FIFO, opened read-write so it never reports end of file */
	char line[256];       /* a command not yet ended by a newline */
	size_t used;          /* bytes held in line */
};

static void run_command(struct test_seat *ts, const char *command)
{
	struct timespec now;
	double x, y;

	weston_compositor_get_time(&now);
	if (sscanf(command, "move %lf %lf", &x, &y) == 2) {
		notify_motion_absolute(&ts->seat, &now, x, y);
	} else if (strcmp(command, "down") == 0 || strcmp(command, "up") == 0) {
		notify_button(&ts->seat, &now, BTN_LEFT,
			      command[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
	} else {
		weston_log("test seat: unknown command '%s'\n", command);
		return;
	}
	notify_pointer_frame(&ts->seat);
}

static int on_readable(int fd, uint32_t mask, void *data)
{
	struct test_seat *ts = data;
	ssize_t n = read(fd, ts->line + ts->used, sizeof ts->line - 1 - ts->used);
	char *end;

	(void)mask;
	if (n <= 0)
		return 0;
	ts->used += (size_t)n;
	ts->line[ts->used] = '\0';
	while ((end = strchr(ts->line, '\n')) != NULL) {
		*end = '\0';
		run_command(ts, ts->line);
		ts->used -= (size_t)(end + 1 - ts->line);
		memmove(ts->line, end + 1, ts->used + 1);
	}
	if (ts->used == sizeof ts->line - 1)
		ts->used = 0; /* a line longer than any command: dropped */
	return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *ec, int *argc, char *argv[])
{
	const char *path = getenv("KESTU_WESTON_INPUT");
	struct test_seat *ts = calloc(1, sizeof *ts);

	(void)argc;
	(void)argv;
	if (!ts)
		return -1;
	weston_seat_init(&ts->seat, ec, "default");
	weston_seat_init_pointer(&ts->seat);
	weston_seat_init_keyboard(&ts->seat, NULL);
	ts->fd = -1;
	if (path && *path) {
		ts->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
		if (ts->fd < 0) {
			weston_log("test seat: cannot open %s\n", path);
			return -1;
		}
		wl_event_loop_add_fd(wl_display_get_event_loop(ec->wl_display), ts->fd, WL_EVENT_READABLE,
				     on_readable, ts);
	}
	weston_log("test seat: pointer and keyboard%s%s\n", path ? ", commands from " : "", path ? path : "");
	return 0;
}
