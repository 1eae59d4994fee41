import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { invoke, listen, type UnlistenFn } from "./bridge";

const CORE_EVENTS = [
  "export-progress",
  "multi-panel-export-progress",
  "batch-progress",
  "menu-action",
  "open-files",
];

interface Received {
  event: string;
  payload: unknown;
}

export function StartPage() {
  const [pong, setPong] = useState<string>("…");
  const [events, setEvents] = useState<Received[]>([]);

  useEffect(() => {
    let cancelled = false;
    const unlisteners: UnlistenFn[] = [];
    for (const name of CORE_EVENTS) {
      void listen(name, (e) => setEvents((list) => [...list, { event: e.event, payload: e.payload }])).then(
        (unlisten) => (cancelled ? unlisten() : unlisteners.push(unlisten)),
      );
    }
    invoke<string>("ping").then(
      (answer) => !cancelled && setPong(answer),
      (error: unknown) => !cancelled && setPong(`error: ${String(error)}`),
    );
    return () => {
      cancelled = true;
      unlisteners.forEach((unlisten) => unlisten());
    };
  }, []);

  return (
    <main style={{ fontFamily: "sans-serif", padding: "2rem" }}>
      <h1>Tolvance</h1>
      <p>
        ping: <span id="tvq-pong">{pong}</span>
      </p>
      <ul id="tvq-events">
        {events.map((e, i) => (
          <li key={i}>
            {e.event}: {JSON.stringify(e.payload)}
          </li>
        ))}
      </ul>
    </main>
  );
}

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <StartPage />
    </StrictMode>,
  );
}
