package com.quillarbo.brightcupsgardens;

// The feedback screen's way to close the app.
public class Feedback {
    public static native void endGame();
}
