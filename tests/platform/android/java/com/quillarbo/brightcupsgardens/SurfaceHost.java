package com.quillarbo.brightcupsgardens;

import java.util.concurrent.Callable;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

// Stands in for what Android does around the game: a GLSurfaceView's GL thread, which calls the
// renderer's surface and frame callbacks and runs the events queued onto it (touches, the back
// key), and the activity's thread, here whichever thread calls pause, resume and end. The EGL
// surface is a headless GL context made current on the GL thread by the test's own natives. Frame
// times are 60 a second of made-up time, never the clock, so every run is the same.
final class SurfaceHost {
    private static final long NANOS_PER_SECOND = 1_000_000_000L;
    private static final int FRAMES_PER_SECOND = 60;

    private static ExecutorService glThread;
    private static int width, height;
    private static String writableFolder, assetRoot;
    private static long frame;

    private SurfaceHost() {}

    // Test-only natives: the headless context and the screen.
    static native boolean makeContextCurrent(int width, int height);
    static native void destroyContext();
    static native void bindScreen();
    static native void keepScreen(int slot);

    // What the GL thread does with a queued event: runs it, in order; the caller waits for it.
    private static <T> T onGlThread(Callable<T> work) throws Throwable {
        try {
            return glThread.submit(() -> {
                HostProbe.handOff();
                try {
                    return work.call();
                } finally {
                    HostProbe.handOff();
                }
            }).get();
        } catch (ExecutionException e) {
            throw e.getCause();
        }
    }

    private static Void surface() {
        if (!makeContextCurrent(width, height))
            throw new IllegalStateException("no headless GL context");
        AppActivity.nativeSurfaceCreated(writableFolder, assetRoot);
        AppActivity.nativeSurfaceChanged(width, height);
        return null;
    }

    // The activity is created and its view's surface comes up.
    static void start(String folder, String assets, int w, int h) throws Throwable {
        writableFolder = folder;
        assetRoot = assets;
        width = w;
        height = h;
        frame = 0;
        glThread = Executors.newSingleThreadExecutor(r -> new Thread(r, "GLThread"));
        onGlThread(SurfaceHost::surface);
    }

    private static long frameTime(long n) { return n * NANOS_PER_SECOND / FRAMES_PER_SECOND; }

    // n frames, each at the next 60th of a second; false as soon as the game says it has ended.
    static boolean drawFrames(int n) throws Throwable {
        return onGlThread(() -> {
            for (int i = 0; i < n; ++i) {
                bindScreen();
                if (!AppActivity.nativeDrawFrame(frameTime(++frame)))
                    return false;
            }
            return true;
        });
    }

    // A frame at the time of the last one: the game steps no time.
    static boolean drawFrameAgain() throws Throwable {
        return onGlThread(() -> {
            bindScreen();
            return AppActivity.nativeDrawFrame(frameTime(frame));
        });
    }

    static void keep(int slot) throws Throwable {
        onGlThread(() -> {
            keepScreen(slot);
            return null;
        });
    }

    // The EGL context goes (as when the app was in the background) and a new surface is created.
    static void loseContext() throws Throwable {
        onGlThread(() -> {
            destroyContext();
            return surface();
        });
    }

    static final int DOWN = 0, MOVE = 1, UP = 2, CANCEL = 3;

    private static Void touchNow(int phase, int id, float x, float y) {
        switch (phase) {
        case DOWN:
            AppActivity.nativeTouchesBegin(id, x, y);
            break;
        case MOVE:
            AppActivity.nativeTouchesMove(new int[] {id}, new float[] {x}, new float[] {y});
            break;
        case UP:
            AppActivity.nativeTouchesEnd(id, x, y);
            break;
        default:
            AppActivity.nativeTouchesCancel(new int[] {id}, new float[] {x}, new float[] {y});
            break;
        }
        return null;
    }

    // The view's onTouchEvent: the touch queued onto the GL thread, in view pixels.
    static void touch(int phase, int id, float x, float y) throws Throwable {
        onGlThread(() -> touchNow(phase, id, x, y));
    }

    // An ACTION_MOVE or ACTION_CANCEL with every pointer of the event, queued onto the GL thread.
    static void touchTogether(int phase, int[] ids, float[] xs, float[] ys) throws Throwable {
        onGlThread(() -> {
            if (phase == MOVE)
                AppActivity.nativeTouchesMove(ids, xs, ys);
            else
                AppActivity.nativeTouchesCancel(ids, xs, ys);
            return null;
        });
    }

    // The activity's onKeyDown and onKeyUp, queued onto the GL thread; true when the game took
    // both (else the activity lets Android have the key).
    static boolean key(int keyCode) throws Throwable {
        return onGlThread(() -> AppActivity.nativeKeyEvent(keyCode, true) &
                                AppActivity.nativeKeyEvent(keyCode, false));
    }

    static void pause() { AppActivity.nativeOnPause(); }
    static void resume() { AppActivity.nativeOnResume(); }

    // The activity is destroyed: the game ends, then the GL thread goes with its context.
    static void end() throws Throwable {
        AppActivity.nativeOnDestroy();
        onGlThread(() -> {
            destroyContext();
            return null;
        });
        glThread.shutdown();
        glThread = null;
    }

    // Natives on a Java thread of their own, neither the GL thread nor the caller's: a touch
    // straight from a UI thread that does not queue it, and a frame off the GL thread.
    static boolean onAnotherThread(int phase, int id, float x, float y) throws Throwable {
        boolean[] drew = new boolean[1];
        Throwable[] thrown = new Throwable[1];
        Thread other = new Thread(() -> {
            HostProbe.handOff();
            try {
                touchNow(phase, id, x, y);
                drew[0] = AppActivity.nativeDrawFrame(frameTime(frame + 1));
            } catch (Throwable t) {
                thrown[0] = t;
            }
            HostProbe.handOff();
        }, "ui-thread");
        other.start();
        other.join();
        if (thrown[0] != null)
            throw thrown[0];
        return drew[0];
    }
}
