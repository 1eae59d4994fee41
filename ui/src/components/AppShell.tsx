// The root of the page: the window's regions, and the wiring of the core's events, file drops,
// shortcuts and start-up calls to the stores.

import { useEffect } from 'react';
import { setAppMode } from '../actions/switchMode';
import { startReactions } from '../reactions';
import { syncMenuChecks } from '../reactions/menuChecks';
import { publishAppMode } from '../shell/globals';
import { handleShortcut } from '../shell/shortcuts';
import { useShellStore } from '../stores/shellStore';
import { loadPersistedState, suppressContextMenu, wireCoreEvents, wireFileDrops } from '../shell/startup';
import { CanvasArea } from './CanvasArea';
import { ErrorBoundary } from './ErrorBoundary';
import { ExportHost } from './ExportHost';
import { Filmstrip } from './Filmstrip';
import { HeaderToolbar } from './HeaderToolbar';
import { SettingsDialog } from './SettingsDialog';
import { Sidebar } from './Sidebar';
import { StatusBar } from './StatusBar';
import { AboutDialog } from './AboutDialog';
import { UpdateBanner } from './UpdateBanner';

// The persisted state is asked for once per page, also when strict mode mounts the root twice.
let persistedStateRequested = false;

export function AppShell() {
  const appMode = useShellStore((s) => s.appMode);
  const sidebarVisible = useShellStore((s) => s.sidebarVisible);
  const aboutOpen = useShellStore((s) => s.aboutOpen);
  const settingsOpen = useShellStore((s) => s.settingsOpen);
  const { toggleSidebar, setAboutOpen, setSettingsOpen } = useShellStore.getState();

  publishAppMode(appMode, setAppMode);

  // The reactions run before the persisted state arrives, so it is applied like any change.
  useEffect(() => startReactions(), []);
  useEffect(() => {
    if (!persistedStateRequested) {
      persistedStateRequested = true;
      loadPersistedState();
    }
    return suppressContextMenu();
  }, []);
  useEffect(() => wireCoreEvents(), []);
  useEffect(() => wireFileDrops(), []);
  useEffect(() => syncMenuChecks(), []);
  useEffect(() => {
    window.addEventListener('keydown', handleShortcut);
    return () => window.removeEventListener('keydown', handleShortcut);
  }, []);

  return (
    <div className="tvq-grain" style={{ height: '100vh', display: 'flex', flexDirection: 'column' }}>
      <HeaderToolbar
        sidebarVisible={sidebarVisible}
        onToggleSidebar={toggleSidebar}
        appMode={appMode}
        onModeChange={setAppMode}
      />
      <UpdateBanner />
      <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
        {sidebarVisible && (
          <ErrorBoundary>
            <Sidebar visible={sidebarVisible} appMode={appMode} />
          </ErrorBoundary>
        )}
        <ErrorBoundary>
          <CanvasArea appMode={appMode} />
        </ErrorBoundary>
      </div>
      <ErrorBoundary>
        <Filmstrip />
      </ErrorBoundary>
      <StatusBar />
      <AboutDialog open={aboutOpen} onClose={() => setAboutOpen(false)} />
      <SettingsDialog open={settingsOpen} onClose={() => setSettingsOpen(false)} />
      <ErrorBoundary>
        <ExportHost />
      </ErrorBoundary>
    </div>
  );
}

/** Lets tests start a page afresh. */
export function resetShellStartup(): void {
  persistedStateRequested = false;
}
