// A file manager's part in a drag, for the end-to-end tests: a small
// window from which the files named on the command line are dragged as a
// file manager offers them, a text/uri-list over the X drag-and-drop
// protocol. It prints "ready" once it shows; during a drag "accepted" or
// "declined" each time the target under the pointer changes its answer
// (a drag let go before any target accepted it ends without a drop); and
// at the end of each drag "dropped" or "refused", as the target answered:
// a target that would not take the drop at all, or that took it and then
// said it failed.
//
//   pendrel_drag_source X Y FILE...

#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static gchar** sUris;
static gboolean sFailed;

static void
give_uris(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info,
	guint time, gpointer unused)
{
	(void)widget; (void)context; (void)info; (void)time; (void)unused;
	gtk_selection_data_set_uris(data, sUris);
}

// A drag that no target took ends here first; GTK still counts it as a
// drop that succeeded.
static gboolean
note_failure(GtkWidget* widget, GdkDragContext* context, GtkDragResult result, gpointer unused)
{
	(void)widget; (void)context; (void)result; (void)unused;
	sFailed = TRUE;
	return FALSE;
}

static void
tell_end(GtkWidget* widget, GdkDragContext* context, gpointer unused)
{
	(void)widget; (void)unused;
	printf("%s\n", !sFailed && gdk_drag_drop_succeeded(context) ? "dropped" : "refused");
	fflush(stdout);
	sFailed = FALSE;
}

static void
tell_answer(GdkDragContext* context, GdkDragAction action, gpointer unused)
{
	(void)context; (void)unused;
	printf("%s\n", action != 0 ? "accepted" : "declined");
	fflush(stdout);
}

static void
watch_answers(GtkWidget* widget, GdkDragContext* context, gpointer unused)
{
	(void)widget; (void)unused;
	g_signal_connect(context, "action-changed", G_CALLBACK(tell_answer), NULL);
}

static gboolean
tell_ready(GtkWidget* widget, GdkEvent* event, gpointer unused)
{
	(void)widget; (void)event; (void)unused;
	printf("ready\n");
	fflush(stdout);
	return FALSE;
}

int
main(int argc, char** argv)
{
	gtk_init(&argc, &argv);
	if (argc < 4) {
		fprintf(stderr, "usage: %s X Y FILE...\n", argv[0]);
		return 2;
	}
	sUris = g_new0(gchar*, argc - 2);
	for (int i = 3; i < argc; i++) {
		gchar* absolute = g_canonicalize_filename(argv[i], NULL);
		sUris[i - 3] = g_filename_to_uri(absolute, NULL, NULL);
		g_free(absolute);
	}

	GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	gtk_window_set_title(GTK_WINDOW(window), "Sorgente");
	gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
	gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
	g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

	GtkWidget* box = gtk_event_box_new();
	gtk_container_add(GTK_CONTAINER(box), gtk_label_new("file"));
	gtk_container_add(GTK_CONTAINER(window), box);
	gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
	gtk_drag_source_add_uri_targets(box);
	g_signal_connect(box, "drag-data-get", G_CALLBACK(give_uris), NULL);
	g_signal_connect(box, "drag-begin", G_CALLBACK(watch_answers), NULL);
	g_signal_connect(box, "drag-failed", G_CALLBACK(note_failure), NULL);
	g_signal_connect(box, "drag-end", G_CALLBACK(tell_end), NULL);
	g_signal_connect(window, "map-event", G_CALLBACK(tell_ready), NULL);

	gtk_widget_show_all(window);
	gtk_main();
	g_strfreev(sUris);
	return 0;
}
