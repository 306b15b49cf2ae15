// The page's only way to the host: one command wrapper over whichever transport the page was loaded
// through (the desktop window's message channel, or HTTP from a browser), and host events.

export interface CommandError {
  kind: string;
  message: string;
  status?: number;
  retryAfter?: number;
  minimumVersion?: string;
}

// What every transport answers for one command.
export type Envelope = { ok: unknown } | { error: CommandError } | { failure: string };

export type EventListener = (payload: unknown) => void;

export interface Transport {
  // outlivePage: the request must still arrive when the page is closing (the last autosave).
  send(command: string, args: Record<string, unknown>, outlivePage?: boolean): Promise<Envelope>;
  // Calls deliver(name, payload) for every host event.
  listen(deliver: (event: string, payload: unknown) => void): void;
}

function isCommandError(value: unknown): value is CommandError {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as CommandError).kind === 'string' &&
    typeof (value as CommandError).message === 'string'
  );
}

// Any failure becomes a CommandError: one that already is passes unchanged, a plain text becomes a
// "server" error with that text, anything else "Something went wrong.".
export function toCommandError(failure: unknown): CommandError {
  if (isCommandError(failure)) return failure;
  if (typeof failure === 'string') return { kind: 'server', message: failure };
  return { kind: 'server', message: 'Something went wrong.' };
}

// The sentence a failure carries, or the fallback when it carries none.
export const failureMessage = (failure: unknown, fallback: string): string => (failure as CommandError)?.message || fallback;

// A page event, not a host one: some command was refused because this version is too old for the
// service (HTTP 426). Its payload is the CommandError, with `minimumVersion` when the service said.
export const UPDATE_REQUIRED_EVENT = 'update-required';

export function isUpdateRequired(error: CommandError): boolean {
  return error.kind === 'update_required' || error.status === 426;
}

export function openEnvelope(envelope: unknown): unknown {
  if (typeof envelope === 'object' && envelope !== null) {
    if ('ok' in envelope) return (envelope as { ok: unknown }).ok;
    if ('error' in envelope) throw toCommandError((envelope as { error: unknown }).error);
    if ('failure' in envelope) throw toCommandError((envelope as { failure: unknown }).failure);
  }
  throw toCommandError(envelope);
}

interface DesktopChannel {
  postMessage(message: string): Promise<string>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { corvane?: DesktopChannel } };
    __corvaneEvents?: { dispatch(event: string, payload: unknown): void };
  }
}

// Desktop: the window's message channel answers each command with the envelope as JSON text; the
// host delivers events by calling window.__corvaneEvents.dispatch.
export function desktopTransport(channel: DesktopChannel): Transport {
  return {
    async send(command, args) {
      return JSON.parse(await channel.postMessage(JSON.stringify({ command, args }))) as Envelope;
    },
    listen(deliver) {
      window.__corvaneEvents = { dispatch: deliver };
    },
  };
}

// Browser: commands are POSTed with the run's token; events arrive as server-sent events.
export function httpTransport(token: string): Transport {
  return {
    async send(command, args, outlivePage) {
      const answer = await fetch(`/command/${encodeURIComponent(command)}`, {
        method: 'POST',
        keepalive: outlivePage === true,
        headers: { 'content-type': 'application/json', 'x-corvane-token': token },
        body: JSON.stringify(args),
      });
      return (await answer.json()) as Envelope;
    },
    listen(deliver) {
      const source = new EventSource(`/events?token=${encodeURIComponent(token)}`);
      source.onmessage = (message) => {
        const { event, payload } = JSON.parse(message.data) as { event: string; payload: unknown };
        deliver(event, payload);
      };
    },
  };
}

// The browser transport's token arrives in the address once; it is kept for the tab and removed
// from the address bar so it is not bookmarked or shared.
function browserToken(): string {
  const url = new URL(window.location.href);
  const fromAddress = url.searchParams.get('token');
  if (fromAddress) {
    sessionStorage.setItem('corvane-token', fromAddress);
    url.searchParams.delete('token');
    history.replaceState(null, '', url.pathname + url.search + url.hash);
    return fromAddress;
  }
  return sessionStorage.getItem('corvane-token') ?? '';
}

export function pickTransport(): Transport {
  const channel = window.webkit?.messageHandlers?.corvane;
  return channel ? desktopTransport(channel) : httpTransport(browserToken());
}

export class Bridge {
  private readonly listeners = new Map<string, Set<EventListener>>();

  constructor(private readonly transport: Transport) {
    transport.listen((event, payload) => this.deliver(event, payload));
  }

  // Runs one command; throws a CommandError on any failure.
  async invoke<T>(command: string, args: Record<string, unknown> = {}, options: { outlivePage?: boolean } = {}): Promise<T> {
    let envelope: unknown;
    try {
      envelope = await this.transport.send(command, args, options.outlivePage);
    } catch (failure) {
      throw toCommandError(failure);
    }
    try {
      return openEnvelope(envelope) as T;
    } catch (failure) {
      const error = failure as CommandError;
      if (isUpdateRequired(error)) this.deliver(UPDATE_REQUIRED_EVENT, error);
      throw error;
    }
  }

  private deliver(event: string, payload: unknown): void {
    for (const listener of this.listeners.get(event) ?? []) listener(payload);
  }

  // Returns the function that stops listening.
  listen(event: string, listener: EventListener): () => void {
    const set = this.listeners.get(event) ?? new Set<EventListener>();
    set.add(listener);
    this.listeners.set(event, set);
    return () => set.delete(listener);
  }
}
