// The dispatch ids of the web browser's events (DWebBrowserEvents2, and the
// older DWebBrowserEvents' navigation end that some sinks still read). Used
// by a browser's event sinks and by the browser stand-in.
#pragma once

#define DISPID_NAVIGATECOMPLETE 101  // the older events: NavigateComplete(URL)
#define DISPID_BEFORENAVIGATE2 250   // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
#define DISPID_NAVIGATECOMPLETE2 252  // (pDisp, URL)
#define DISPID_DOCUMENTCOMPLETE 259   // (pDisp, URL)
