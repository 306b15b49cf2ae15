// A dialog of the page; one without `onClose` (work in progress) cannot be closed.
import type { ComponentChildren } from 'preact';

export function Modal({ title, onClose, children, wide = false }: { title: string; onClose?: () => void; children: ComponentChildren; wide?: boolean }) {
  return (
    <div class="modal-backdrop" onClick={(e) => e.target === e.currentTarget && onClose?.()}>
      <div class={`modal ${wide ? 'modal-wide' : ''}`} role="dialog" aria-modal="true" aria-label={title}>
        <header><h2>{title}</h2>{onClose ? <button type="button" class="icon-button" aria-label="Close" onClick={onClose}>×</button> : null}</header>
        {children}
      </div>
    </div>
  );
}
